#pragma once
// A loopback HTTP server for the network tests, on a free port of 127.0.0.1. Add the
// answers to `routes`, then start() it. The port is taken at construction, so answers
// can name addresses on the server itself.
#include <httplib.h>

#include <string>
#include <thread>

#include "TestImages.h"

namespace lap::testnet {

class LoopbackServer {
public:
    httplib::Server routes;

    LoopbackServer() : port_(routes.bind_to_any_port("127.0.0.1")) {}
    ~LoopbackServer() {
        routes.stop();
        if (thread_.joinable()) thread_.join();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    void start() {
        thread_ = std::thread([this] { routes.listen_after_bind(); });
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    // "/image.png" (the 8 x 4 test picture), "/corrupt.png" (the same cut in half) and
    // "/huge.png" (its header claiming 5000 x 5000).
    void serveTestImages() {
        routes.Get("/image.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(testimages::smallPng(), "image/png");
        });
        routes.Get("/corrupt.png", [](const httplib::Request&, httplib::Response& res) {
            std::string png = testimages::smallPng();
            res.set_content(png.substr(0, png.size() / 2), "image/png");
        });
        routes.Get("/huge.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(testimages::withDeclaredSize(testimages::smallPng(), 5000, 5000),
                            "image/png");
        });
    }

private:
    int port_;
    std::thread thread_;
};

}  // namespace lap::testnet
