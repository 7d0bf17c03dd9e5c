/*
 * Runs an HttpClient against servers on the loopback interface, so that success, failure, size
 * limits, timeouts and cancelling can be tested without an outside network. TestServer answers
 * from its routes, while SilentServer lets a connection open and then says nothing, which gives
 * the timeout and cancel cases something to wait on. A request hands back a shared handle, and
 * wait, poll or engine frames then carry the transfer to its end. The limits come from
 * testSettings, kept small so that the failing cases end quickly.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "LoopbackServer.h"
#include "platform/core/HeadlessHost.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ImageDecode.h"
#include "platform/net/SystemOpener.h"

using namespace lap;

namespace {

// A loopback HTTP server with the answers the tests need, on a free port.
class TestServer : public testnet::LoopbackServer {
public:
    // The routes go in before start(), so the first request already finds them.
    TestServer() {
        routes.Get("/doc", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"showAds": 1})", "application/json");
        });
        routes.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        // A megabyte in 16 KiB chunks, with no Content-Length.
        routes.Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
            // The counter lives in the provider, which is made anew for each request, so every
            // response starts from 0. 64 chunks of 16 KiB make 1 MiB; a client with a 64 KiB cap
            // is full after 4 chunks and has to stop at the fifth. The result of write is passed
            // on, so a connection that has gone ends the response.
            res.set_chunked_content_provider("application/octet-stream",
                                             [sent = 0](size_t, httplib::DataSink& sink) mutable {
                                                 if (sent >= 64) {
                                                     sink.done();
                                                     return true;
                                                 }
                                                 std::string chunk(16 * 1024, 'x');
                                                 ++sent;
                                                 return sink.write(chunk.data(), chunk.size());
                                             });
        });
        // Here set_content announces the length, 204800 bytes, so the cap of 65536 can be seen to
        // be exceeded from the header as well as from the bytes.
        routes.Get("/large", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(200 * 1024, 'y'), "application/octet-stream");
        });
        routes.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd");
        });
        routes.Get("/to-doc", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/doc");
        });
        serveTestImages();
        start();
    }
};

// A listening socket that is never accepted from: connections open, nothing answers.
class SilentServer {
public:
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address leaves the port at 0, which asks the system for a free one;
        // getsockname then reads back which it was. The system completes connections up to the
        // listen backlog by itself, so a client connects and then waits for an answer that does
        // not come.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 8);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~SilentServer() { ::close(fd_); }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/doc"; }

private:
    int fd_ = -1, port_ = 0;
};

// Limits small enough to hit in a test: 300 ms for a server that stays silent, and 64 KiB for
// bodies that the larger routes exceed. The proxy is off so that requests go straight to the
// loopback servers.
HttpSettings testSettings() {
    HttpSettings s;
    s.timeoutMs = 300;
    s.maxBodyBytes = 64 * 1024;
    s.maxImageBytes = 64 * 1024;
    s.useProxy = false;
    return s;
}

// Polls until the request ends (or 5 s of real time pass, which fails the test).
void finish(HttpClient& client, const HttpRequestPtr& r) {
    // The steady clock keeps this deadline right when the system time is changed. A failed ASSERT
    // here returns from finish only, not from the test that called it, so callers go on to their
    // own checks.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!r->done() && std::chrono::steady_clock::now() < until) client.wait(20);
    ASSERT_TRUE(r->done()) << r->url();
}

}  // namespace

TEST(HttpClient, FetchesADocumentAndFollowsWebRedirects) {
    TestServer server;
    HttpClient client(testSettings());
    for (const char* path : {"/doc", "/to-doc"}) {
        SCOPED_TRACE(path);
        auto r = client.get(server.url(path));
        // The handle comes back before the transfer has ended; without this check a blocking get
        // would pass the test as well.
        EXPECT_FALSE(r->done());
        finish(client, r);
        EXPECT_TRUE(r->succeeded()) << r->error();
        EXPECT_EQ(r->status(), 200);
        EXPECT_EQ(r->body(), R"({"showAds": 1})");
        EXPECT_TRUE(r->error().empty());
    }
    EXPECT_EQ(client.running(), 0);
}

TEST(HttpClient, EveryKindOfFailureEndsAsAFailedRequest) {
    TestServer server;
    SilentServer silent;
    HttpClient client(testSettings());
    struct Case {
        std::string url;
        const char* errorPart;
        long status;
    };
    // The error part is searched for anywhere in the message. "imed out" leaves off its first
    // letter so that it matches with either a capital or a small t. A status of 0 means that the
    // status is not checked; the two oversized bodies still report the 200 that came before they
    // were cut off.
    const Case cases[] = {
        {server.url("/missing"), "HTTP 404", 404},
        {server.url("/chunked"), "larger than 65536 bytes", 200},  // no length announced
        {server.url("/large"), "larger than 65536 bytes", 200},
        {silent.url(), "imed out", 0},      // the time limit
        {server.url("/to-file"), "", 0},    // a redirect off the web is refused
        {"http://127.0.0.1:1/doc", "", 0},  // nothing listening
    };
    auto start = std::chrono::steady_clock::now();
    std::vector<HttpRequestPtr> requests;
    // All requests are started before the first wait, so their times overlap and the silent one
    // adds about 300 ms to the whole, far below the 3 s allowed at the end.
    for (const Case& c : cases) requests.push_back(client.get(c.url));
    for (size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(cases[i].url);
        finish(client, requests[i]);
        EXPECT_TRUE(requests[i]->failed());
        EXPECT_FALSE(requests[i]->succeeded());
        EXPECT_FALSE(requests[i]->error().empty());
        EXPECT_NE(requests[i]->error().find(cases[i].errorPart), std::string::npos)
            << requests[i]->error();
        if (cases[i].status) {
            EXPECT_EQ(requests[i]->status(), cases[i].status);
        }
    }
    // The silent server was given up on at the limit, not later.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST(HttpClient, AddressesOffTheWebFailAtOnceWithoutANetworkCall) {
    HttpClient client(testSettings());
    for (const char* url :
         {"file:///etc/passwd", "ftp://example.org/x", "", "http://", "javascript:alert(1)"}) {
        SCOPED_TRACE(url);
        auto r = client.get(url);
        // Nothing has polled the client yet, so the handle must already be failed when get returns
        // it.
        EXPECT_TRUE(r->done());
        EXPECT_TRUE(r->failed());
        EXPECT_NE(r->error().find("not an http or https address"), std::string::npos);
    }
    EXPECT_EQ(client.running(), 0);
}

TEST(HttpClient, ImagesAreCappedAndCheckedBeforeDecoding) {
    TestServer server;
    HttpClient client(testSettings());
    auto good = client.getImage(server.url("/image.png"));
    auto corrupt = client.getImage(server.url("/corrupt.png"));
    // The file itself is small enough to pass the 64 KiB transfer cap; it is the picture size it
    // declares that decodeImage has to refuse further down.
    auto huge = client.getImage(server.url("/huge.png"));
    for (auto& r : {good, corrupt, huge}) finish(client, r);
    for (auto& r : {good, corrupt, huge})
        EXPECT_TRUE(r->succeeded()) << r->error();  // the transfers themselves work

    Texture t;
    std::string error;
    EXPECT_TRUE(decodeImage(good->body(), t, error)) << error;
    EXPECT_EQ(t.width, 8);
    EXPECT_FALSE(decodeImage(corrupt->body(), t, error));
    EXPECT_FALSE(decodeImage(huge->body(), t, error));
    EXPECT_NE(error.find("5000 x 5000"), std::string::npos) << error;
    EXPECT_EQ(t.width, 8);  // the failures left the good picture in place
}

TEST(HttpClient, DroppingTheLastHandleCancelsTheRequest) {
    SilentServer silent;
    HttpSettings s = testSettings();
    // A minute is far longer than the test runs, so when the count drops to 0 below it cannot be
    // the time limit that ended the request.
    s.timeoutMs = 60'000;
    HttpClient client(s);
    auto r = client.get(silent.url());
    client.poll();
    EXPECT_EQ(client.running(), 1);
    // This is the last handle outside the client. If the client held on to the request as an owner
    // of its own, the count would stay at 1 after the next poll.
    r.reset();
    client.poll();
    EXPECT_EQ(client.running(), 0);
}

namespace {

// A component that fetches a document from a timed sequence, as the game's code does.
class Fetcher : public Cloneable<Fetcher> {
public:
    std::string url, result;
    bool finished = false;
    void onCreate() override { startSequence(Fetch()); }
    Sequence Fetch() {
        // The handle stays in the coroutine for as long as the sequence waits. It must not be let
        // go before the result is read, because dropping the last handle cancels the request.
        auto req = engine().service<HttpClient>()->get(url);
        // Named, not a temporary inside the co_await: g++ 12 destroys a temporary
        // lambda there twice, which double-releases what it captured.
        auto done = [req] { return req->done(); };
        co_await waitUntil(done);
        result = req->failed() ? req->error() : req->body();
        finished = true;
    }
};

}  // namespace

TEST(HttpClient, TheEnginePollsItEveryFrame) {
    TestServer server;
    Engine engine;
    HttpClient& client = installNet(engine, testSettings());
    ASSERT_EQ(engine.service<HttpClient>(), &client);
    ASSERT_NE(engine.service<SystemOpener>(), nullptr);
    std::string url = server.url("/doc");
    // The url is assigned after addComponent has returned, so Fetch must not read it before then.
    // The lambda holds its own copy of the string.
    engine.registerScene(
        {0,
         "Start",
         [url](Scene& s) { s.create("LoadUrl").addComponent<Fetcher>().url = url; },
         {}});
    engine.loadSceneNow(0);
    HeadlessHost host(engine);
    auto* f = engine.find("LoadUrl")->getComponent<Fetcher>();
    // The limit is in real time because the answer comes over a real socket, not on the game's
    // clock. No poll or wait is called here: the frames alone must move the request on.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!f->finished && std::chrono::steady_clock::now() < until) {
        host.frame();
        std::this_thread::yield();
    }
    EXPECT_TRUE(f->finished);
    EXPECT_EQ(f->result, R"({"showAds": 1})");
}
