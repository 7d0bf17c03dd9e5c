/*
 * Takes the real start scene through splash, promotion, title screen, exit confirmation and the
 * move to the main menu. The fixture registers the scene and keeps the handles assembleStartScene
 * returns, so the tests can compare those objects with the game state's and tap them through the
 * UiSystem. Nothing moves by itself: a test sets the flag for the finished promotion request, then
 * runs frames or seconds until the scene has reacted. The last test draws the same states
 * offscreen and checks single pixels, and is skipped where there is no GL context.
 */
#include <gtest/gtest.h>

#include "../../screens/ScreenGame.h"
#include "ErrorCount.h"
#include "ScreenShots.h"
#include "UiProbe.h"
#include "ads/AdmobManager.h"
#include "scenes/ui/StartScene.h"
#include "screens/IsWantingToExit.h"
#include "screens/StartSceneManager.h"

using namespace lap;
using screentest::Game;

namespace {

// The game started on the real start scene; the promotion document's request "finishes"
// when the test says so. The main menu is an empty scene to land in.
struct StartScreen : ::testing::Test {
    Game game;
    StartAssets assets;
    // Filled by the scene's builder during the load, so its handles are empty until open() has
    // run.
    StartScene start;
    // Bound to a member of game, so game has to stay declared above it.
    Engine& engine = game.engine;
    // The assets are filled in before the load because the builder reads them while the scene is
    // being made. showAds decides how the promotion ends: with 0 it passes after a second, with 1
    // it waits for the player.
    void open(int showAds) {
        assets.mainMusic = game.mainMusic;
        assets.gameMusic = game.gameMusic;
        assets.showAds = showAds;
        engine.registerScene({contract::kStartSceneIndex,
                              std::string(contract::kStartScene),
                              [this](Scene& s) { start = assembleStartScene(s, assets); },
                              {}});
        game.scene(contract::kMainMenuIndex, contract::kMainMenu, {});
        engine.loadSceneNow(contract::kStartSceneIndex);
        game.host.frame();
    }
    void promotionRequestDone() {
        game.gm().callHasbeenMade = true;
        // The flag is polled by the scene, so a frame has to run before the change shows.
        game.host.frame();
    }
};

}  // namespace

TEST_F(StartScreen, TheGameStateCarriesTheExitConfirmationAboveEverythingAcrossLoads) {
    open(0);
    ASSERT_TRUE(start.gameManager);
    EXPECT_EQ(GameManager::GM.get(), start.gameManager.get());
    SceneObject& holder = *start.gameManagerObject;
    EXPECT_EQ(holder.name(), contract::kGameManagerObject);
    EXPECT_EQ(holder.getComponent<AudioSource>(), start.music.get());
    EXPECT_EQ(game.gm().music.get(), start.music.get());
    EXPECT_EQ(game.gm().mainMusic, game.mainMusic);
    EXPECT_EQ(game.gm().blackScreenMain.get(), start.blackScreenMain.get());
    EXPECT_EQ(game.gm().blackScreenMainOver.get(), start.blackScreenMainOver.get());
    // Both covers hang under the game-state object, which outlives scene loads; as its children
    // they come along into the main menu.
    EXPECT_EQ(start.blackScreenMain->transform().parent(), &holder.transform());
    EXPECT_EQ(start.blackScreenMainOver->transform().parent(), &holder.transform());
    EXPECT_TRUE(holder.getComponent<IsWantingToExit>());
    // Both covers are modal layers drawn above every other canvas of the start screen.
    for (SceneObject* o : {start.blackScreenMain.get(), start.blackScreenMainOver.get()}) {
        const Canvas* c = o->getComponent<Canvas>();
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->modal);
        EXPECT_GT(c->sortOrder, start.blackScreen->getComponent<Canvas>()->sortOrder);
        EXPECT_GT(c->sortOrder, start.canvas->getComponent<Canvas>()->sortOrder);
    }
    EXPECT_EQ(start.manager->object().name(), contract::kCanvas);
    EXPECT_EQ(engine.find(contract::kCanvas), start.canvas.get());
    EXPECT_TRUE(start.admob);
    EXPECT_EQ(start.manager->admob.get(), start.admob.get());
    EXPECT_EQ(start.blackScreenStart->name(), contract::kBlackScreenStart);
    EXPECT_TRUE(start.storeButton);
    EXPECT_TRUE(start.promoImage);

    // Into the main menu: the game state and its panels come along, and the back key
    // opens the confirmation there; NO goes back to the game.
    promotionRequestDone();
    game.seconds(1.1);  // ads off: the promotion is skipped after a second
    ASSERT_TRUE(game.gm().appHasStarted);
    engine.loadScene(contract::kMainMenu);
    // loadScene does not switch scenes on the spot as loadSceneNow does, so two frames run before
    // the scene name is checked.
    game.host.frame();
    game.host.frame();
    ASSERT_EQ(game.sceneName(), contract::kMainMenu);
    ASSERT_TRUE(start.blackScreenMain) << "the confirmation panel survives the load";
    EXPECT_EQ(engine.find(contract::kGameManagerObject), start.gameManagerObject.get());
    game.pressBack();
    EXPECT_TRUE(start.blackScreenMain->activeSelf());
    UiSystem ui(engine);
    // The tap looks the button up in the current layout and fails if it is inactive, so the panel
    // has to be open by now.
    uiprobe::tap(ui, engine, start.quitNo->object());
    EXPECT_FALSE(game.gm().isWantingToExit);
    game.host.frame();
    EXPECT_FALSE(start.blackScreenMain->activeSelf());
    // YES saves every record and quits.
    game.gm().qualityLevel = 0;
    game.pressBack();
    // Counted after the back key and just before YES, so the difference below is the saving done
    // by YES alone.
    int saves = game.store->saves;
    uiprobe::tap(ui, engine, start.quitYes->object());
    EXPECT_TRUE(engine.quitRequested());
    EXPECT_EQ(game.store->saves, saves + 1);
    // The fallback of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(game.store->getInt("QualityLevel", -1), 0);
}

TEST_F(StartScreen, WithAdsOnThePromotionWaitsForContinueThenStartOpensTheMenu) {
    // Created before open() so that errors logged while the scene loads count too.
    screentest::ErrorCount errors;
    open(1);
    UiSystem ui(engine);
    EXPECT_TRUE(start.splashScreen->activeSelf());
    EXPECT_FALSE(start.startScreen->activeSelf());
    promotionRequestDone();
    ASSERT_TRUE(start.startScreen->activeSelf());
    // Twice the second after which the promotion would pass by itself with ads off.
    game.seconds(2);
    EXPECT_TRUE(start.startScreen->activeSelf()) << "the promotion stays until the player goes on";
    EXPECT_FALSE(game.gm().appHasStarted);
    // The store link is the feed's to bind; CONTINUE skips the promotion.
    uiprobe::tap(ui, engine, start.skipButton->object());
    EXPECT_FALSE(start.startScreen->activeSelf());
    EXPECT_FALSE(start.splashScreen->activeSelf());
    EXPECT_TRUE(game.gm().appHasStarted);
    EXPECT_EQ(start.music->clip, game.mainMusic);
    // The title screen's START by keyboard: it is the highlighted button.
    ui.navigate(0, -1);
    // Checked before submitting, since the key press goes to whichever button has the focus.
    ASSERT_EQ(ui.focusedButton(), start.startButton.get());
    ui.submitDown();
    ui.submitUp();
    game.host.frame();
    game.host.frame();
    EXPECT_EQ(game.sceneName(), contract::kMainMenu);
    EXPECT_TRUE(errors.errors.empty()) << errors.first();
}

TEST_F(StartScreen, QuitOnTheTitleScreenEndsTheGame) {
    open(0);
    promotionRequestDone();
    game.seconds(1.1);
    UiSystem ui(engine);
    uiprobe::tap(ui, engine, start.quitButton->object());
    EXPECT_TRUE(engine.quitRequested());
}

TEST(StartScreenRender, TitleSplashPromotionAndExitConfirmation) {
    REQUIRE_SCREEN_GL();
    Game game;
    StartAssets assets;
    assets.mainMusic = game.mainMusic;
    assets.showAds = 1;
    StartScene start;
    game.engine.registerScene({contract::kStartSceneIndex,
                               std::string(contract::kStartScene),
                               [&](Scene& s) { start = assembleStartScene(s, assets); },
                               {}});
    game.engine.loadSceneNow(contract::kStartSceneIndex);
    game.host.frame();
    game.seconds(1.1);
    // The black cover is switched off by hand so that the picture shows the splash behind it.
    start.blackScreen->setActive(false);
    auto splash = screenshot::take(game.engine, "start-splash");
    screenshot::Px dark = splash.at(100, 100);
    // The three channels are summed, so 60 out of a possible 765 means nearly black.
    EXPECT_LT(dark.r + dark.g + dark.b, 60);

    game.gm().callHasbeenMade = true;
    game.seconds(1.1);
    auto promo = screenshot::take(game.engine, "start-promotion");
    // Positions are written as offsets from the centre (640, 360) with y up. Here x = 640 - 170 -
    // 120 = 350 and y = 360 - 300 + 64 = 124; at 720 pixels high the scale is 1, so the pixel read
    // is column 350, row 719 - 124 = 595 from the top.
    screenshot::Px store = promo.at(640 - 170 - 120, 360 - 300 + 64);
    EXPECT_GT(store.r, 200);

    // Called directly, as this test has no UiSystem to tap CONTINUE with; the frame after it
    // brings the title screen up to date before the picture.
    start.manager->SkipPromo();
    game.host.frame();
    auto title = screenshot::take(game.engine, "start-title");
    screenshot::Px startButton = title.at(640 - 170, 360 - 90);
    EXPECT_GT(startButton.r, 200);

    game.pressBack();
    game.seconds(0.5);  // ads on: one frame and a quarter second behind the cover
    ASSERT_TRUE(start.blackScreenMain->activeSelf());
    auto exit = screenshot::take(game.engine, "exit-confirmation");
    screenshot::Px no = exit.at(640 + 122 - 80, 360 - 155 + 72);
    EXPECT_GT(no.r, 200);
    screenshot::Px yes = exit.at(640 - 122 - 80, 360 - 155 + 72);
    // Compares red with green rather than testing red alone, because a white or grey button would
    // also have a high red value.
    EXPECT_GT(yes.r, yes.g + 60);  // red
}
