#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "../support/HalfwayPreparation.h"
#include "ScreenGame.h"
#include "screens/LevelLoader.h"

using namespace lap;
using screentest::Game;
using screentest::LogCapture;

namespace {

// The loading scene with its controller; the circuits are empty scenes.
struct Loading : ::testing::Test {
    Game game;
    LevelLoader* loader = nullptr;
    SceneObject* cover = nullptr;
    std::shared_ptr<test::HalfwayPreparation> preparation =
        std::make_shared<test::HalfwayPreparation>();

    void SetUp() override {
        game.showAds = 1;
        game.scene(contract::kLoadingSceneIndex, contract::kLoadingScene, [this](Scene& s) {
            cover = &s.create("Black");
            cover->setActive(false);
            loader = &s.create("Loader").addComponent<LevelLoader>();
            loader->blackScreen = cover;
            loader->admob = game.sceneAdmob;
        });
        for (auto [index, name] : {std::pair{contract::kRace01Index, contract::kRace01},
                                   std::pair{contract::kRace02Index, contract::kRace02}}) {
            game.engine.registerScene(
                {index, std::string(name), [](Scene& s) { addAdmobManager(s); },
                 [prep = preparation](std::atomic<float>& p) { (*prep)(p); }});
        }
        game.boot();
    }
    // Runs frames until `done` holds, for at most ten seconds of wall time: the loader
    // thread runs at its own pace, which frames of a headless run do not wait for.
    bool framesUntil(const std::function<bool()>& done) {
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < limit) {
            game.host.frame();
            if (done()) return true;
            std::this_thread::yield();
        }
        return false;
    }
    // A failed test must not leave the loader thread waiting (the engine joins it).
    void TearDown() override { preparation->goOn = true; }
    void openLoading(int circuit) {
        game.gm().circuitSelected = circuit;
        game.engine.loadScene(contract::kLoadingSceneIndex);
        game.host.frame();
        ASSERT_EQ(game.sceneName(), contract::kLoadingScene);
        game.host.frame();  // its first frame
    }
};

}  // namespace

TEST_F(Loading, WaitsTheFullSixAndAHalfSecondsThenLoadsTheChosenCircuit) {
    for (auto [circuit, scene] :
         {std::pair{3, contract::kRace02}, std::pair{2, contract::kRace01}}) {
        SCOPED_TRACE(circuit);
        game.gm().appHasBeenOpened = false;
        openLoading(circuit);
        EXPECT_TRUE(game.gm().appHasBeenOpened);
        game.interstitialReady();
        int shown = game.interstitialsShown();
        // The headless host prepares a circuit at once, within the frame its load starts.
        game.seconds(6.5 - 3.0 / 60);
        EXPECT_EQ(game.sceneName(), contract::kLoadingScene)
            << "a circuit that loads at once still waits";
        EXPECT_FALSE(cover->activeSelf());
        EXPECT_FALSE(loader->loading());
        game.host.runFrames(3);
        EXPECT_TRUE(cover->activeSelf());
        EXPECT_TRUE(loader->loading());
        EXPECT_EQ(game.interstitialsShown(), shown + 1) << "shown while the circuit loads";
        game.host.runFrames(3);
        EXPECT_EQ(game.sceneName(), scene);
    }
}

TEST_F(Loading, APreparedRaceWaitsForAFrameThatShowedTheBarFull) {
    preparation->stopHalfway = true;
    game.engine.setSynchronousPreparation(false);  // the circuit is prepared on its own thread
    openLoading(3);
    game.seconds(6.5);
    ASSERT_TRUE(framesUntil([&] { return loader->progress() == 0.5f; }));
    // The loading thread ends in the middle of a frame, after that frame's load step: the
    // frame is drawn at 50%, and the race must not replace it at its end.
    float lastDrawn = -1;
    game.host.onDraw = [&] {
        if (game.sceneName() != contract::kLoadingScene) return;
        lastDrawn = loader->progress();
        if (preparation->goOn) return;
        preparation->goOn = true;
        while (!preparation->finished) std::this_thread::yield();
    };
    ASSERT_TRUE(framesUntil([&] { return game.sceneName() == contract::kRace02; }));
    game.host.onDraw = nullptr;
    EXPECT_FLOAT_EQ(lastDrawn, 1.0f) << "the last loading frame showed the bar full";
}

TEST_F(Loading, LogsTheProgressOfTheLoadEveryFrameAsAShareOfNinetyPercent) {
    preparation->stopHalfway = true;
    game.engine.setSynchronousPreparation(false);  // the circuit is prepared on its own thread
    LogCapture log;
    openLoading(3);
    game.seconds(6.5);
    bool halfway = framesUntil([&] { return log.count("Loading progress: 0.5") >= 3; });
    ASSERT_TRUE(halfway);
    EXPECT_FLOAT_EQ(loader->progress(), 0.5f) << "what a progress bar shows";
    EXPECT_EQ(game.sceneName(), contract::kLoadingScene);
    preparation->goOn = true;
    ASSERT_TRUE(framesUntil([&] { return game.sceneName() == contract::kRace02; }));
}

TEST_F(Loading, APreparedCircuitIsLoggedAtZeroThenOne) {
    LogCapture log;
    openLoading(2);
    game.seconds(7);
    ASSERT_EQ(game.sceneName(), contract::kRace01);
    std::vector<std::string> progress;
    for (auto& l : log.lines)
        if (l.rfind("Loading progress", 0) == 0) progress.push_back(l);
    EXPECT_EQ(progress, (std::vector<std::string>{"Loading progress: 0", "Loading progress: 1"}));
}

TEST(LoadingProgress, IsTheLoadsProgressOverNinetyPercentClampedAndLoggedToTheHundredth) {
    struct Case {
        float load;
        float shown;
        const char* line;
    };
    const Case cases[] = {
        {0.0f, 0.0f, "Loading progress: 0"},        {0.45f, 0.5f, "Loading progress: 0.5"},
        {0.3f, 1 / 3.0f, "Loading progress: 0.33"}, {0.9f, 1.0f, "Loading progress: 1"},
        {0.95f, 1.0f, "Loading progress: 1"},       {0.8995f, 0.99944f, "Loading progress: 1"},
        {-0.2f, 0.0f, "Loading progress: 0"},
    };
    for (const Case& c : cases) {
        float shown = LevelLoader::shownProgress(c.load);
        EXPECT_NEAR(shown, c.shown, 1e-4) << c.load;
        EXPECT_EQ(LevelLoader::progressLine(shown), c.line) << c.load;
    }
}

TEST_F(Loading, ACircuitNumberWithNoSceneLeavesTheLoadingSceneWithoutFloodingTheLog) {
    LogCapture log;
    openLoading(7);
    game.seconds(7);
    EXPECT_EQ(game.sceneName(), contract::kLoadingScene);
    EXPECT_GE(log.count("build index 7"), 1) << "the engine says why";
    EXPECT_EQ(log.count("Loading progress"), 0);
}
