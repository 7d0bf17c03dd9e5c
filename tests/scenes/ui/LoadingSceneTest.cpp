/*
 * Drives the loading screen from opening until the race scene arrives, checking its labels,
 * progress bar, cover and music on the way. The fixture registers the loading scene beside two
 * bare race scenes whose preparation can be held halfway, so a test can inspect the screen in the
 * middle of a load. Game time is advanced in steps, while the end of a load is awaited against the
 * real clock. One further test renders the screen and samples its pixels.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "../../screens/ScreenGame.h"
#include "../../support/HalfwayPreparation.h"
#include "ErrorCount.h"
#include "ScreenShots.h"
#include "scenes/circuit/CircuitGeometry.h"
#include "scenes/ui/LoadingProgressBar.h"
#include "scenes/ui/LoadingScene.h"
#include "screens/LevelLoader.h"

using namespace lap;
using screentest::Game;
using screentest::LogCapture;

namespace {

struct LoadingScreen : ::testing::Test {
    Game game;
    LoadingAssets assets;
    LoadingScene loading;
    // The circuits' preparation; the engine reports its 0.45 as 0.5.
    std::shared_ptr<test::HalfwayPreparation> halfway =
        std::make_shared<test::HalfwayPreparation>();

    void SetUp() override {
        // The assets are read when the scene is built, so a test fills them before open(). Each
        // build replaces the handles in loading.
        game.engine.registerScene({contract::kLoadingSceneIndex,
                                   std::string(contract::kLoadingScene),
                                   [this](Scene& s) { loading = assembleLoadingScene(s, assets); },
                                   {}});
        // The race scenes hold only the ad manager, as the tests need no more than their arrival.
        // The preparation is captured as a shared pointer, so the callback keeps it alive
        // independently of the fixture.
        for (auto [index, name] : {std::pair{contract::kRace01Index, contract::kRace01},
                                   std::pair{contract::kRace02Index, contract::kRace02}})
            game.engine.registerScene({index, std::string(name),
                                       [](Scene& s) { addAdmobManager(s); },
                                       [h = halfway](std::atomic<float>& p) { (*h)(p); }});
        game.boot();
    }
    // Runs even when a fatal assertion ends the test early, so a preparation still held halfway is
    // released before the engine is destroyed.
    void TearDown() override { halfway->goOn = true; }
    void open(int circuit) {
        // The circuit is chosen before the load, since the scene takes its texts and picture from
        // it. The frames then bring the scene up before the test reads loading.
        game.gm().circuitSelected = circuit;
        game.engine.loadScene(contract::kLoadingSceneIndex);
        game.host.frame();
        game.host.frame();
    }
    bool framesUntil(const std::function<bool()>& done) {
        // A real-time limit, because a preparation on its own thread does not advance with game
        // time. The yield gives that thread a chance to run between frames.
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < limit) {
            game.host.frame();
            if (done()) return true;
            std::this_thread::yield();
        }
        return false;
    }
};

}  // namespace

TEST_F(LoadingScreen, ShowsTheChosenCircuitAndItsPictureOrAPlainCard) {
    auto pic = std::make_shared<Texture>();
    pic->width = pic->height = 1;
    pic->rgba = {1, 2, 3, 255};
    // Pictures and names are indexed from zero, so entry 1 belongs to kCircuit02.
    assets.circuitPicture[1] = pic;
    assets.tip = 2;
    // Created before the scene opens, so errors from building it are counted along with those from
    // the load.
    screentest::ErrorCount errors;
    open(contract::kCircuit02);
    EXPECT_EQ(loading.circuitName->text, assets.circuitName[1]);
    EXPECT_EQ(loading.circuitInfo->text, "3 LAPS  \xC2\xB7  5 CARS");
    ASSERT_TRUE(loading.circuitPicture);
    EXPECT_EQ(loading.circuitPicture->texture, pic);
    EXPECT_EQ(loading.tip->text, racingTips()[2]);
    EXPECT_EQ(loading.loader->blackScreen.get(), loading.blackScreen.get());
    EXPECT_EQ(loading.loader->admob.get(), loading.admob.get());
    EXPECT_EQ(loading.loadingLabel->text, "LOADING");
    EXPECT_FALSE(loading.blackScreen->activeSelf()) << "the circuit on screen while it waits";
    EXPECT_FALSE(loading.progressRow->activeSelf()) << "no bar before the load starts";

    // Carries game time past the loader's wait; what is left is the load itself.
    game.seconds(7);
    ASSERT_TRUE(framesUntil([&] { return game.sceneName() == contract::kRace02; }));
    EXPECT_TRUE(errors.errors.empty()) << errors.first();
    // The first circuit has no picture: a plain card, no raw image.
    open(contract::kCircuit01);
    EXPECT_EQ(loading.circuitName->text, assets.circuitName[0]);
    EXPECT_FALSE(loading.circuitPicture);
}

TEST_F(LoadingScreen, TheBarShowsWhatTheLoaderLogsAndStaysAboveTheCover) {
    // Set before the load begins, so progress stops at the halfway mark and the checks below see a
    // steady value.
    halfway->stopHalfway = true;
    game.engine.setSynchronousPreparation(false);  // the circuit is prepared on its own thread
    LogCapture log;
    open(contract::kCircuit01);
    EXPECT_EQ(loading.barFill->anchorMax.x, 0);
    EXPECT_EQ(loading.percent->text, "0%");
    game.seconds(6.6);
    // The bar shows the progress the loader logged in the same frame.
    ASSERT_TRUE(framesUntil([&] { return log.count("Loading progress: 0.5") > 0; }));
    // The fill's right anchor is the progress itself, so 0.5 covers half the bar's width and reads
    // as 50%.
    EXPECT_FLOAT_EQ(loading.barFill->anchorMax.x, loading.loader->progress());
    EXPECT_NEAR(loading.barFill->anchorMax.x, 0.5f, 1e-6f);
    EXPECT_EQ(loading.percent->text, "50%");
    // The cover is up, and the bar and its label are drawn after it.
    EXPECT_TRUE(loading.blackScreen->activeSelf());
    EXPECT_TRUE(loading.progressRow->activeSelf());
    const auto& kids = loading.canvas->transform().children();
    int cover = -1, bar = -1;
    for (size_t i = 0; i < kids.size(); ++i) {
        if (&kids[i]->object() == loading.blackScreen.get()) cover = int(i);
        if (&kids[i]->object() == &loading.progressBar->object()) bar = int(i);
    }
    // An index of -1 means not found. Without this check a missing cover would let the order
    // comparison below pass.
    EXPECT_GE(cover, 0);
    EXPECT_GT(bar, cover);
    // The label sits two levels below the bar's object, so it takes its place in the drawing order
    // from the bar.
    EXPECT_EQ(loading.percent->object().transform().parent()->parent(),
              &loading.progressBar->object().transform());
    halfway->goOn = true;
    ASSERT_TRUE(framesUntil([&] { return game.sceneName() == contract::kRace01; }));
}

TEST(LoadingProgressBar, PercentagesRoundAsTheLogLineDoes) {
    for (auto [p, want] :
         {std::pair{0.0f, "0%"}, {0.5f, "50%"}, {0.456f, "46%"}, {0.994f, "99%"}, {1.0f, "100%"}})
        EXPECT_EQ(LoadingProgressBar::percentText(p), want) << p;
    // And it is the log line's number: "Loading progress: 0.46" for 0.456.
    EXPECT_EQ(LevelLoader::progressLine(0.456f), "Loading progress: 0.46");
}

TEST(LoadingSceneRender, TheLoadingScreen) {
    REQUIRE_SCREEN_GL();
    Game game;
    LoadingAssets assets;
    // The pixel checks look only at the bar, so the costly circuit picture is generated only when
    // the variable is set.
    if (std::getenv("LAPLINE_SCREENS_DIR"))
        assets.circuitPicture[0] =
            generateCircuitGeometry(loadCircuit(contract::kCircuit01)).map.picture;
    assets.tip = 0;
    LoadingScene loading;
    game.engine.registerScene({contract::kLoadingSceneIndex,
                               std::string(contract::kLoadingScene),
                               [&](Scene& s) { loading = assembleLoadingScene(s, assets); },
                               {}});
    game.boot();
    game.engine.loadScene(contract::kLoadingSceneIndex);
    game.host.frame();
    game.host.frame();
    // As it looks a third of the way through the load, after the wait: the bar over the cover.
    game.seconds(7);
    // Written by hand after the frames have run, so the picture does not depend on how far a load
    // has got.
    loading.barFill->anchorMax.x = 0.34f;
    loading.percent->text = "34%";
    auto shot = screenshot::take(game.engine, "loading");
    // With 34% filled, x 170 falls in the bright part of the bar and x 1080 in the dark remainder.
    screenshot::Px bar = shot.at(70 + 100, 56 + 8);
    EXPECT_GT(bar.r, 200);
    screenshot::Px rest = shot.at(1280 - 200, 56 + 8);
    EXPECT_LT(rest.r, 120);
}

// A quick load leaves the music to the race; a slow one plays the race music while it lasts.
TEST_F(LoadingScreen, PlaysTheRaceMusicOnlyWhenLoadingTakesAWhile) {
    // Holding the load keeps the loading scene open while the music is checked.
    halfway->stopHalfway = true;
    game.engine.setSynchronousPreparation(false);  // the circuit is prepared on its own thread
    game.gm().music->clip = game.mainMusic;
    game.gm().music->play();
    open(contract::kCircuit02);
    game.seconds(0.4);
    EXPECT_EQ(game.gm().music->clip, game.mainMusic) << "not within the first 0.4 s";
    // Brings the total to 0.6 s, so the switch has to come between 0.4 and 0.6 s after opening.
    game.seconds(0.2);
    EXPECT_EQ(game.gm().music->clip, game.gameMusic);
    EXPECT_TRUE(game.gm().music->isPlaying());
    // Still the loading scene, so the race scene cannot be what changed the music.
    EXPECT_EQ(game.sceneName(), contract::kLoadingScene);
    halfway->goOn = true;
    ASSERT_TRUE(framesUntil([&] { return game.sceneName() == contract::kRace02; }));
}
