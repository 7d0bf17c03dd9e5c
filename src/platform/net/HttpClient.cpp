#include "platform/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

#include "platform/net/SystemOpener.h"

namespace lap {

struct HttpClient::Transfer {
    CURL* easy = nullptr;
    HttpRequestPtr request;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

HttpClient::HttpClient(HttpSettings settings) : settings_(settings) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
}

HttpClient::~HttpClient() {
    for (auto& t : transfers_) {
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
        curl_easy_cleanup(t->easy);
    }
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void HttpClient::fail(HttpRequest& r, std::string error) {
    r.done_ = true;
    r.failed_ = true;
    r.error_ = std::move(error);
}

HttpRequestPtr HttpClient::get(const std::string& url, size_t maxBytes) {
    auto req = std::make_shared<HttpRequest>();
    req->url_ = url;
    req->maxBytes_ = maxBytes;
    if (!isWebAddress(url)) {
        fail(*req, "not an http or https address: '" + url + "'");
        return req;
    }
    auto t = std::make_unique<Transfer>();
    t->easy = curl_easy_init();
    t->request = req;
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    // Only the web: an address from a remote document must not reach files or other
    // protocols, directly or through a redirect.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, long(settings_.maxRedirects));
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);  // timeouts without SIGALRM
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, settings_.timeoutMs);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, settings_.timeoutMs);
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");  // the cap counts decoded bytes
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Lapline/1.0");
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    if (!settings_.useProxy) curl_easy_setopt(e, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(e, CURLOPT_WRITEDATA, req.get());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* user) -> size_t {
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
    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK) {
        curl_easy_cleanup(e);
        fail(*req, "cannot start the request");
        return req;
    }
    transfers_.push_back(std::move(t));
    return req;
}

void HttpClient::finish(Transfer& t, int code) {
    HttpRequest& r = *t.request;
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    r.status_ = status;
    if (r.tooLarge_) {
        fail(r, "response larger than " + std::to_string(r.maxBytes_) + " bytes from " + r.url_);
    } else if (code != CURLE_OK) {
        std::string detail = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(CURLcode(code));
        fail(r, detail + " (" + r.url_ + ")");
    } else if (status >= 400) {
        fail(r, "HTTP " + std::to_string(status) + " from " + r.url_);
    } else {
        r.done_ = true;
    }
}

void HttpClient::poll() {
    if (transfers_.empty()) return;
    CURLM* m = static_cast<CURLM*>(multi_);
    // A request nobody holds any more is cancelled.
    for (auto it = transfers_.begin(); it != transfers_.end();) {
        if ((*it)->request.use_count() == 1) {
            curl_multi_remove_handle(m, (*it)->easy);
            curl_easy_cleanup((*it)->easy);
            it = transfers_.erase(it);
        } else {
            ++it;
        }
    }
    int runningHandles = 0;
    curl_multi_perform(m, &runningHandles);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(m, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        auto it = std::find_if(transfers_.begin(), transfers_.end(),
                               [&](const std::unique_ptr<Transfer>& t) { return t->easy == msg->easy_handle; });
        if (it == transfers_.end()) continue;
        int code = msg->data.result;
        std::unique_ptr<Transfer> t = std::move(*it);
        transfers_.erase(it);
        curl_multi_remove_handle(m, t->easy);
        finish(*t, code);
        curl_easy_cleanup(t->easy);
    }
}

void HttpClient::wait(int ms) {
    if (!transfers_.empty()) curl_multi_poll(static_cast<CURLM*>(multi_), nullptr, 0, ms, nullptr);
    poll();
}

HttpClient& installNet(Engine& engine, const HttpSettings& settings) {
    if (auto* old = engine.service<HttpClient>()) engine.removeSystem(old);
    auto client = std::make_shared<HttpClient>(settings);
    engine.setService<HttpClient>(client);
    engine.addSystem(client.get());
    if (!engine.service<SystemOpener>()) engine.setService<SystemOpener>(std::make_shared<XdgOpener>());
    return *client;
}

}  // namespace lap
