/*
 * Fetches web addresses through libcurl's multi interface without blocking the caller. get checks
 * the address, sets up a transfer and hands back a request object at once; the bytes move only
 * when poll or wait runs, and the write callback appends them to the request. When a transfer
 * ends, poll passes it to finish, which marks the request done or failed. The curl functions come
 * from curlApi, and the multi handle in multi_ is made by the first get that needs it, so a client
 * that never fetches does not load the library.
 */
#include "platform/net/HttpClient.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <mutex>

#include "platform/net/SystemOpener.h"

namespace lap {

namespace {

// libcurl and its TLS stack are opened at the first request, not at start-up: most runs
// (every race, every test that never fetches) make none, and loading them costs about
// 7 MB of mapped libraries and a few milliseconds of linking and TLS set-up.
struct CurlApi {
    bool loaded = false;
    std::string error;
    CURLcode (*global_init)(long);
    CURLM* (*multi_init)();
    CURLMcode (*multi_cleanup)(CURLM*);
    CURLMcode (*multi_add_handle)(CURLM*, CURL*);
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
    CURLMcode (*multi_perform)(CURLM*, int*);
    CURLMsg* (*multi_info_read)(CURLM*, int*);
    CURLMcode (*multi_poll)(CURLM*, struct curl_waitfd*, unsigned int, int, int*);
    CURL* (*easy_init)();
    void (*easy_cleanup)(CURL*);
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    const char* (*easy_strerror)(CURLcode);
};

// The target's own type gives the cast its signature, so a field declared wrongly in CurlApi would
// still compile and misbehave when called.
template <class F>
bool bind(void* lib, const char* name, F& f) {
    f = reinterpret_cast<F>(dlsym(lib, name));
    return f != nullptr;
}

// call_once makes racing first callers wait for one load, and the outcome stays for the whole run:
// a failed load is not tried again. The function pointers may be used only when loaded is true;
// otherwise error tells why.
const CurlApi& curlApi() {
    static CurlApi api;
    static std::once_flag once;
    std::call_once(once, [] {
        void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            api.error = std::string("the network library is missing: ") + dlerror();
            return;
        }
        // The chain stops at the first name not found. curl_multi_poll, new in 7.66, sets the
        // version named in the message.
        bool ok = bind(lib, "curl_global_init", api.global_init) &&
                  bind(lib, "curl_multi_init", api.multi_init) &&
                  bind(lib, "curl_multi_cleanup", api.multi_cleanup) &&
                  bind(lib, "curl_multi_add_handle", api.multi_add_handle) &&
                  bind(lib, "curl_multi_remove_handle", api.multi_remove_handle) &&
                  bind(lib, "curl_multi_perform", api.multi_perform) &&
                  bind(lib, "curl_multi_info_read", api.multi_info_read) &&
                  bind(lib, "curl_multi_poll", api.multi_poll) &&
                  bind(lib, "curl_easy_init", api.easy_init) &&
                  bind(lib, "curl_easy_cleanup", api.easy_cleanup) &&
                  bind(lib, "curl_easy_setopt", api.easy_setopt) &&
                  bind(lib, "curl_easy_getinfo", api.easy_getinfo) &&
                  bind(lib, "curl_easy_strerror", api.easy_strerror);
        if (!ok) {
            api.error = "the network library is too old (libcurl 7.66 or later is needed)";
            return;  // kept open: a half-bound library is not worth unloading
        }
        api.global_init(CURL_GLOBAL_DEFAULT);
        api.loaded = true;
    });
    return api;
}

}  // namespace

// One running request. It shares ownership of the request because curl holds a raw pointer to it
// for the write callback, and it lives on the heap, so errorBuffer keeps its address while the
// list of transfers changes.
struct HttpClient::Transfer {
    CURL* easy = nullptr;
    HttpRequestPtr request;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

HttpClient::HttpClient(HttpSettings settings) : settings_(settings) {}

// Each easy handle leaves the multi handle before it is freed, and the multi handle goes last, the
// order libcurl asks for. Without multi_ there are no transfers to clean up.
HttpClient::~HttpClient() {
    if (!multi_) return;
    const CurlApi& curl = curlApi();
    for (auto& t : transfers_) {
        curl.multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
        curl.easy_cleanup(t->easy);
    }
    curl.multi_cleanup(static_cast<CURLM*>(multi_));
}

void HttpClient::fail(HttpRequest& r, std::string error) {
    r.done_ = true;
    r.failed_ = true;
    r.error_ = std::move(error);
}

// Returns a request object even on failure; one refused here is already done and failed, so
// callers need only look at the request.
HttpRequestPtr HttpClient::get(const std::string& url, size_t maxBytes) {
    auto req = std::make_shared<HttpRequest>();
    req->url_ = url;
    req->maxBytes_ = maxBytes;
    if (!isWebAddress(url)) {
        fail(*req, "not an http or https address: '" + url + "'");
        return req;
    }
    const CurlApi& curl = curlApi();
    if (!curl.loaded) {
        fail(*req, curl.error + " (" + url + ")");
        return req;
    }
    if (!multi_) multi_ = curl.multi_init();
    auto t = std::make_unique<Transfer>();
    t->easy = curl.easy_init();
    t->request = req;
    CURL* e = t->easy;
    curl.easy_setopt(e, CURLOPT_URL, url.c_str());
    curl.easy_setopt(e, CURLOPT_HTTPGET, 1L);
    // Only the web: an address from a remote document must not reach files or other
    // protocols, directly or through a redirect.
    curl.easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl.easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl.easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl.easy_setopt(e, CURLOPT_MAXREDIRS, long(settings_.maxRedirects));
    curl.easy_setopt(e, CURLOPT_NOSIGNAL, 1L);  // timeouts without SIGALRM
    curl.easy_setopt(e, CURLOPT_TIMEOUT_MS, settings_.timeoutMs);
    curl.easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, settings_.timeoutMs);
    curl.easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");  // the cap counts decoded bytes
    curl.easy_setopt(e, CURLOPT_USERAGENT, "Lapline/1.0");
    curl.easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    if (!settings_.useProxy) curl.easy_setopt(e, CURLOPT_NOPROXY, "*");
    curl.easy_setopt(e, CURLOPT_WRITEDATA, req.get());
    curl.easy_setopt(
        e, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* user) -> size_t {
            auto* r = static_cast<HttpRequest*>(user);
            size_t n = size * count;
            // The cap holds whether or not the server announced a length (chunked bodies
            // do not): returning short makes curl stop with a write error.
            if (r->body_.size() + n > r->maxBytes_) {
                r->tooLarge_ = true;
                return 0;
            }
            r->body_.append(data, n);
            return n;
        });
    // The transfer is not in the list yet, so a failure must free the handle here.
    if (curl.multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK) {
        curl.easy_cleanup(e);
        fail(*req, "cannot start the request");
        return req;
    }
    transfers_.push_back(std::move(t));
    return req;
}

// The order of the tests matters: a body over the cap also ends with curl's write error, so
// tooLarge_ is asked first to give the real reason. A status of 400 or more is no error to curl
// and is made one here.
void HttpClient::finish(Transfer& t, int code) {
    const CurlApi& curl = curlApi();
    HttpRequest& r = *t.request;
    long status = 0;
    curl.easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    r.status_ = status;
    if (r.tooLarge_) {
        fail(r, "response larger than " + std::to_string(r.maxBytes_) + " bytes from " + r.url_);
    } else if (code != CURLE_OK) {
        std::string detail = t.errorBuffer[0] ? t.errorBuffer : curl.easy_strerror(CURLcode(code));
        fail(r, detail + " (" + r.url_ + ")");
    } else if (status >= 400) {
        fail(r, "HTTP " + std::to_string(status) + " from " + r.url_);
    } else {
        r.done_ = true;
    }
}

void HttpClient::poll() {
    if (transfers_.empty()) return;
    const CurlApi& curl = curlApi();
    CURLM* m = static_cast<CURLM*>(multi_);
    // A request nobody holds any more is cancelled.
    for (auto it = transfers_.begin(); it != transfers_.end();) {
        // A count of 1 means the Transfer holds the last reference.
        if ((*it)->request.use_count() == 1) {
            curl.multi_remove_handle(m, (*it)->easy);
            curl.easy_cleanup((*it)->easy);
            it = transfers_.erase(it);
        } else {
            ++it;
        }
    }
    int runningHandles = 0;
    curl.multi_perform(m, &runningHandles);
    int left = 0;
    while (CURLMsg* msg = curl.multi_info_read(m, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        auto it = std::find_if(
            transfers_.begin(), transfers_.end(),
            [&](const std::unique_ptr<Transfer>& t) { return t->easy == msg->easy_handle; });
        if (it == transfers_.end()) continue;
        // Copied first because removing the handle invalidates msg. finish must run before
        // easy_cleanup, since it still reads the status from the handle.
        int code = msg->data.result;
        std::unique_ptr<Transfer> t = std::move(*it);
        transfers_.erase(it);
        curl.multi_remove_handle(m, t->easy);
        finish(*t, code);
        curl.easy_cleanup(t->easy);
    }
}

// Sleeps until there is network activity or ms milliseconds have passed, then polls; with no
// transfers it returns at once.
void HttpClient::wait(int ms) {
    if (!transfers_.empty())
        curlApi().multi_poll(static_cast<CURLM*>(multi_), nullptr, 0, ms, nullptr);
    poll();
}

// The engine is given its systems as raw pointers, so an old client is taken out before its
// service is replaced. An opener already installed is kept.
HttpClient& installNet(Engine& engine, const HttpSettings& settings) {
    if (auto* old = engine.service<HttpClient>()) engine.removeSystem(old);
    auto client = std::make_shared<HttpClient>(settings);
    engine.setService<HttpClient>(client);
    engine.addSystem(client.get());
    if (!engine.service<SystemOpener>())
        engine.setService<SystemOpener>(std::make_shared<XdgOpener>());
    return *client;
}

}  // namespace lap
