#pragma once
// HTTP GET of documents and images without blocking the game: requests run inside
// libcurl's multi interface, which the client drives once per frame on the main thread
// (an EngineSystem: beginFrame). A request is a handle the caller polls (done(),
// failed(), ...) or waits on from a timed sequence:
//
//   auto req = engine.service<HttpClient>()->get(url);
//   HttpRequest* r = req.get();  // (capture nothing non-trivial inside co_await)
//   auto done = [r] { return r->done(); };
//   co_await waitUntil(done);
//   if (req->failed()) log::warning(req->error());
//
// Every request has a time limit and a size cap; going over either, a network failure,
// an HTTP status of 400 or more, or an address that is not http or https makes the
// request fail with an error text. Only http and https are fetched, redirects included.
// Dropping the last handle to a running request cancels it.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace lap {

struct HttpSettings {
    long timeoutMs = 5000;           // whole request, connection included
    size_t maxBodyBytes = 1 << 20;   // documents
    size_t maxImageBytes = 8 << 20;  // images
    int maxRedirects = 5;
    bool useProxy = true;       // false: ignore proxy settings (loopback tests)
    long imageDecodeMs = 3000;  // a downloaded picture not decoded by then is dropped
};

class HttpRequest {
public:
    const std::string& url() const { return url_; }
    bool done() const { return done_; }
    bool failed() const { return failed_; }
    bool succeeded() const { return done_ && !failed_; }
    long status() const { return status_; }  // 0 until a response arrived
    const std::string& body() const { return body_; }
    const std::string& error() const { return error_; }

private:
    friend class HttpClient;
    std::string url_, body_, error_;
    long status_ = 0;
    size_t maxBytes_ = 0;
    bool done_ = false, failed_ = false, tooLarge_ = false;
};
using HttpRequestPtr = std::shared_ptr<HttpRequest>;

class HttpClient : public EngineSystem {
public:
    explicit HttpClient(HttpSettings settings = {});
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // A document (capped at maxBodyBytes), an image (capped at maxImageBytes), or any
    // cap. The request starts at once and progresses when the client is polled.
    HttpRequestPtr get(const std::string& url) { return get(url, settings_.maxBodyBytes); }
    HttpRequestPtr getImage(const std::string& url) { return get(url, settings_.maxImageBytes); }
    HttpRequestPtr get(const std::string& url, size_t maxBytes);

    void beginFrame(Engine& engine) override { poll(); }
    // Moves every running request on and completes those that ended.
    void poll();
    // Sleeps until there is network activity or `ms` passed, then polls (tools, tests).
    void wait(int ms);
    int running() const { return int(transfers_.size()); }
    const HttpSettings& settings() const { return settings_; }

private:
    struct Transfer;
    void finish(Transfer& t, int curlCode);
    void fail(HttpRequest& r, std::string error);

    HttpSettings settings_;
    void* multi_ = nullptr;  // CURLM
    std::vector<std::unique_ptr<Transfer>> transfers_;
};

// Registers an HttpClient (as the HttpClient service, polled every frame) and the
// system's address opener (the SystemOpener service).
HttpClient& installNet(Engine& engine, const HttpSettings& settings = {});

}  // namespace lap
