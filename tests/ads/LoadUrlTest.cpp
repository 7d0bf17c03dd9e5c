/*
 * Runs the promotion fetch end to end over a loopback server that offers good and bad documents
 * and images. StartScene builds a small start scene around one LoadUrl and pumps frames until its
 * sequences end; the tests then read what is left in the GameManager, the image, the splash
 * screen, the cover and the captured log lines. Tight time and size limits in the scene's network
 * settings let the slow and oversized cases fail quickly. The server is declared before the scenes
 * that use it, so it outlives them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "../platform/net/LoopbackServer.h"
#include "../platform/net/TestImages.h"
#include "ads/LoadUrl.h"
#include "platform/core/Engine.h"
#include "platform/core/HeadlessHost.h"
#include "platform/core/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/net/SystemOpener.h"
#include "platform/store/SettingsStore.h"
#include "screens/StartSceneManager.h"
#include "state/GameManager.h"
#include "state/SceneContract.h"

using namespace lap;

namespace {

// Serves promotion documents and images by path on a loopback port.
class PromoServer : public testnet::LoopbackServer {
public:
    PromoServer() {
        auto json = [this](const char* path, std::string body) {
            routes.Get(path, [body](const httplib::Request&, httplib::Response& res) {
                res.set_content(body, "application/json");
            });
        };
        // The /ads-on documents differ only in the image they point to, so a different outcome
        // among them comes from the image step.
        json("/ads-on", doc(1, "/image.png"));
        json("/ads-on-corrupt-image", doc(1, "/corrupt.png"));
        json("/ads-on-huge-image", doc(1, "/huge.png"));
        json("/ads-on-missing-image", doc(1, "/nothing.png"));
        json("/ads-on-bmp-image", doc(1, "/image.bmp"));
        json("/ads-on-jpeg-image", doc(1, "/image.jpg"));
        json("/ads-off", doc(0, "/image.png"));
        json("/ads-two", doc(2, "/image.png"));
        json("/no-key", R"({"image": "x", "google_play": "https://store.example/lapline"})");
        json("/invalid", R"({"showAds": 1,)");
        json("/wrong-type", R"({"showAds": "yes"})");
        // Leading spaces are valid JSON, so only the size can be refused: 200 * 1024 is 204800
        // bytes, against the 65536 that StartScene allows for a body.
        json("/oversized", std::string(200 * 1024, ' ') + doc(1, "/image.png"));
        serveTestImages();
        routes.Get("/image.jpg", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(testimages::jpegOf(8, 6), "image/jpeg");
        });
        routes.Get("/image.bmp", [](const httplib::Request&, httplib::Response& res) {
            // A whole 1 x 1 BMP: a format the game does not take from the network.
            const unsigned char bmp[] = {
                'B', 'M', 58,   0,    0, 0, 0, 0, 0,  0, 54, 0, 0, 0, 40, 0, 0,   0, 1,    0,
                0,   0,   1,    0,    0, 0, 1, 0, 24, 0, 0,  0, 0, 0, 4,  0, 0,   0, 0x13, 0x0b,
                0,   0,   0x13, 0x0b, 0, 0, 0, 0, 0,  0, 0,  0, 0, 0, 0,  0, 255, 0};
            res.set_content(std::string(reinterpret_cast<const char*>(bmp), sizeof bmp),
                            "image/bmp");
        });
        routes.Get("/stall", [](const httplib::Request&, httplib::Response& res) {
            // Three times the 300 ms timeout set in StartScene, so the good document that follows
            // comes too late.
            std::this_thread::sleep_for(std::chrono::milliseconds(900));
            res.set_content(R"({"showAds": 1})", "application/json");
        });
        // doc() has already put url() addresses into the documents above, so url() must give the
        // final address before the server starts.
        start();
    }

private:
    std::string doc(int ads, const std::string& image) {
        return R"({"showAds": )" + std::to_string(ads) + R"(, "image": ")" + url(image) +
               R"(", "google_play": "https://store.example/lapline", "extra": [1, 2]})";
    }
};

struct StartScene {
    Engine engine;
    HeadlessHost host{engine};
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
    GameManager* gm = nullptr;
    LoadUrl* loader = nullptr;
    RawImage* img = nullptr;
    SceneObject *splash = nullptr, *cover = nullptr;
    std::vector<std::string> lines;  // info and above
    std::vector<std::string> debugLines;
    log::Level previousLevel;
    int sink;

    // Builds and loads the scene at once; the fetch itself advances in run() or in frames the test
    // runs. configuredShowAds is the value in place before a document arrives, which lets a test
    // tell an overwritten value from an untouched one.
    StartScene(const std::string& url, int configuredShowAds, long imageDecodeMs = 3000) {
        GameManager::GM.reset();
        log::setStderr(false);
        // Saved before the level is changed, so the destructor can put it back. Debug is needed
        // for the sink to receive the quiet messages too.
        previousLevel = log::level();
        log::setLevel(log::Level::Debug);
        // Splitting the messages by level lets a test demand silence at info and above and still
        // check what was said at debug level. The sink writes into this object, so it must be
        // removed before the object goes.
        sink = log::addSink([this](log::Level l, std::string_view m) {
            if (l >= log::Level::Info)
                lines.emplace_back(m);
            else
                debugLines.emplace_back(m);
        });
        engine.setService<SettingsStore>(std::make_shared<MemoryStore>());
        HttpSettings net;
        net.timeoutMs = 300;
        net.maxBodyBytes = 64 * 1024;
        net.maxImageBytes = 64 * 1024;
        net.useProxy = false;
        net.imageDecodeMs = imageDecodeMs;
        installNet(engine, net);
        engine.setService<SystemOpener>(opener);
        engine.registerScene({0,
                              "Start",
                              [&](Scene& s) {
                                  SceneObject& g =
                                      s.create(std::string(contract::kGameManagerObject));
                                  gm = &g.addComponent<GameManager>();
                                  gm->showAds = configuredShowAds;
                                  SceneObject& canvas = s.create(std::string(contract::kCanvas));
                                  splash = &s.create("Splash", &canvas);
                                  auto& start = canvas.addComponent<StartSceneManager>();
                                  start.splashScreen = splash;
                                  start.setEnabled(false);  // only its splash screen matters here
                                  cover = &s.create(std::string(contract::kBlackScreenStart));
                                  img = &s.create("PromoImage", &canvas).addComponent<RawImage>();
                                  SceneObject& l = s.create("LoadUrl");
                                  loader = &l.addComponent<LoadUrl>();
                                  loader->url = url;
                                  loader->img = img;
                              },
                              {}});
        // The scene's builder captures the constructor's parameters by reference, so the scene has
        // to be built here, before the constructor returns.
        engine.loadSceneNow(0);
    }
    // The log settings are global, so scenes must end in the reverse order of their creation. With
    // two alive, the inner one saved Debug and restores it, and the outer one then restores the
    // level from before both.
    ~StartScene() {
        log::removeSink(sink);
        log::setLevel(previousLevel);
        log::setStderr(true);
    }
    // Frames until the fetch is over (the image step too), at most 5 s of real time.
    void run() {
        // The limit is in real time because the server's delays are real; counting frames would
        // not bound the wait.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (engine.runningSequences(loader) > 0 && std::chrono::steady_clock::now() < until) {
            host.frame();
            engine.service<HttpClient>()->wait(5);
        }
        // One more frame after the last sequence lets other components act on what it left before
        // a test looks.
        host.frame();
        // ASSERT_EQ leaves only this function: the calling test records the failure and still goes
        // on to its own checks.
        ASSERT_EQ(engine.runningSequences(loader), 0) << "the fetch never ended";
    }
    bool logged(const std::string& text) const {
        for (auto& l : lines)
            if (l == text) return true;
        return false;
    }
    std::string lineWith(const std::string& part) const {
        for (auto& l : lines)
            if (l.find(part) != std::string::npos) return l;
        return "";
    }
    int loggedCount(const std::string& part) const {
        int n = 0;
        // Each comparison adds 1 or 0, so a line counts once even if it holds the text twice.
        for (auto& l : lines) n += l.find(part) != std::string::npos;
        return n;
    }
};

}  // namespace

// The table separates three endings. A fetch that fails keeps showAds and hides both splash and
// cover; an invalid document keeps showAds and hides neither; a parsed one overwrites showAds. The
// starting values are chosen to expose mistakes: /oversized starts at 0 and carries 1, so
// accepting it would show, and /no-key starts at 1 and must drop to the default 0.
TEST(LoadUrl, EveryKindOfDocumentFollowsItsPath) {
    PromoServer server;
    struct Case {
        const char* path;
        int configured;
        int showAds;  // afterwards
        // parsed means the loader holds a document, while fetched is the game manager's
        // hasFetchedJSON, which also needs showAds to be exactly 1: /ads-two is parsed and stores
        // 2, yet goes no further. It stays true when the image then fails.
        bool parsed, fetched, image, splashHidden, coverHidden;
        const char* message;  // the one line of the case, "" for none
    } cases[] = {
        {"/ads-on", 0, 1, true, true, true, false, true, "Imagen obtenida"},
        {"/ads-off", 1, 0, true, false, false, false, false, ""},
        {"/ads-two", 0, 2, true, false, false, false, false, ""},
        {"/no-key", 1, 0, true, false, false, false, false, ""},
        {"/invalid", 1, 1, false, false, false, false, false, "promotion document is not valid"},
        {"/wrong-type", 0, 0, false, false, false, false, false, "promotion document is not valid"},
        {"/missing", 1, 1, false, false, false, true, true, "Error al parsear la url"},
        {"/stall", 0, 0, false, false, false, true, true, "Error al parsear la url"},
        {"/oversized", 0, 0, false, false, false, true, true, "Error al parsear la url"},
        {"/ads-on-corrupt-image", 0, 1, true, true, false, false, false,
         "Error al parsear la imagen"},
        {"/ads-on-huge-image", 0, 1, true, true, false, false, false, "Error al parsear la imagen"},
        {"/ads-on-missing-image", 0, 1, true, true, false, false, false,
         "Error al parsear la imagen"},
        {"/ads-on-bmp-image", 0, 1, true, true, false, false, false, "Error al parsear la imagen"},
        {"/ads-on-jpeg-image", 0, 1, true, true, true, false, true, "Imagen obtenida"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        StartScene s(server.url(c.path), c.configured);
        s.run();
        EXPECT_TRUE(s.gm->callHasbeenMade);
        EXPECT_EQ(s.gm->showAds, c.showAds);
        EXPECT_EQ(s.loader->hasDocument(), c.parsed);
        EXPECT_EQ(s.gm->hasFetchedJSON, c.fetched);
        EXPECT_EQ(s.img->texture != nullptr, c.image);
        // The EXPECT above does not stop the test, so the texture is checked again before it is
        // dereferenced.
        if (c.image && s.img->texture) {
            EXPECT_EQ(s.img->texture->width, 8);
        }
        EXPECT_EQ(!s.splash->activeSelf(), c.splashHidden);
        EXPECT_EQ(!s.cover->activeSelf(), c.coverHidden);
        if (*c.message) {
            EXPECT_EQ(s.loggedCount(c.message), 1);
        }
        // Summed over the three kinds of message, so a case that logs its expected line and also
        // one of another kind fails here although the check above passes.
        EXPECT_EQ(s.loggedCount("Error al parsear") + s.loggedCount("Imagen obtenida") +
                      s.loggedCount("promotion document is not valid"),
                  *c.message ? 1 : 0)
            << "one line per case";
    }
}

TEST(LoadUrl, AFailureSaysWhyInTheSameLine) {
    PromoServer server;
    {
        StartScene s(server.url("/missing"), 1);
        s.run();
        // Compared whole, so the reason and the address must both stand in the one line.
        EXPECT_EQ(s.lineWith("Error al parsear la url"),
                  "Error al parsear la url: HTTP 404 from " + server.url("/missing"));
    }
    const struct {
        const char* document;
        const char* image;
        const char* reason;
    } images[] = {
        {"/ads-on-corrupt-image", "/corrupt.png", "ends early"},
        {"/ads-on-bmp-image", "/image.bmp", "only PNG and JPEG"},
        {"/ads-on-missing-image", "/nothing.png", "HTTP 404"},
    };
    // The address in the line must be that of the image, not of the document that named it, and
    // the reason tells a damaged file, a refused format and a missing one apart.
    for (const auto& c : images) {
        SCOPED_TRACE(c.document);
        StartScene s(server.url(c.document), 0);
        s.run();
        const std::string line = s.lineWith("Error al parsear la imagen: ");
        EXPECT_NE(line.find(server.url(c.image)), std::string::npos) << line;
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
    }
}

TEST(LoadUrl, AnImageNotDecodedInTimeIsDroppedAndTheStartScreenKeepsItsOwn) {
    PromoServer server;
    // The same document succeeds in the table test with the default 3000 ms; a decode limit of 0
    // is the only difference.
    StartScene s(server.url("/ads-on"), 0, 0);
    s.run();
    EXPECT_EQ(s.img->texture, nullptr);
    EXPECT_NE(s.lineWith("Error al parsear la imagen: ").find("took longer than 0 ms"),
              std::string::npos);
    EXPECT_TRUE(s.cover->activeSelf());
}

TEST(LoadUrl, NoAddressIsQuietAndTheGameGoesOn) {
    StartScene s("", 0);
    // A single frame is enough, as there is no request to wait for.
    s.host.frame();
    EXPECT_TRUE(s.gm->callHasbeenMade);
    EXPECT_EQ(s.loggedCount("parsear") + s.loggedCount("promotion"), 0)
        << "nothing above debug level";
    // Must stop the test on a mismatch, because the next line reads element 0.
    ASSERT_EQ(s.debugLines.size(), 1u);
    EXPECT_NE(s.debugLines[0].find("no promotion address"), std::string::npos);
    EXPECT_FALSE(s.splash->activeSelf());
}

TEST(LoadUrl, OpenWebsiteOpensOnlyAParsedWebAddressAsOneArgument) {
    PromoServer server;
    StartScene none(server.url("/missing"), 0);
    none.loader->OpenWebsite();
    EXPECT_TRUE(none.opener->opened.empty()) << "nothing before a document was parsed";
    none.run();
    // Tried again after the fetch has failed with a 404: a finished fetch without a document opens
    // nothing either.
    none.loader->OpenWebsite();
    EXPECT_TRUE(none.opener->opened.empty());

    // This document turns ads off, and its address still opens: having been parsed is enough,
    // whatever showAds says.
    StartScene s(server.url("/ads-off"), 0);
    s.run();
    s.loader->OpenWebsite();
    EXPECT_EQ(s.opener->opened, (std::vector<std::string>{"https://store.example/lapline"}));
}
