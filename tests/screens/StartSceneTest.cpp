/*
 * Drives StartSceneManager through a headless run of the start scene. SetUp only prepares the
 * scene's builder and settings; boot() assembles the scene, fills the fixture's pointers and runs
 * the first frame, so those pointers are valid only after it. A test then sets callHasbeenMade in
 * place of the promotion fetcher, lets simulated time pass or calls a button handler, and checks
 * the covers, the music source and the flags on GameManager. Whatever shapes the scene, such as
 * showAds, must be set before boot().
 */
#include <gtest/gtest.h>

#include "ScreenGame.h"
#include "screens/StartSceneManager.h"

using namespace lap;
using screentest::Game;

namespace {

// The first scene: the game state, then "CANVAS" with the start controller, its splash
// screen, promotional start screen and black cover.
struct StartScene : ::testing::Test {
    Game game;
    StartSceneManager* start = nullptr;
    SceneObject *splash = nullptr, *promo = nullptr, *cover = nullptr;

    void SetUp() override {
        game.scene(contract::kMainMenuIndex, contract::kMainMenu, {});
        // Runs while the start scene is being assembled, after the GameManager has its fields but
        // before the scene's ad manager is added.
        game.startExtras = [this](Scene& s, SceneObject&) {
            SceneObject& canvas = s.create(std::string(contract::kCanvas));
            splash = &s.create("Splash", &canvas);
            promo = &s.create("StartScreen", &canvas);
            promo->setActive(false);
            cover = &s.create("Black", &canvas);
            cover->setActive(false);
            start = &canvas.addComponent<StartSceneManager>();
            start->splashScreen = splash;
            start->startScreen = promo;
            start->blackScreen = cover;
        };
        // The game helper defaults to a finished request; here the scene has to begin in the
        // waiting state.
        game.promotionRequestDone = false;
    }
    // The controller is linked to the ad manager only here, because that object does not yet exist
    // when startExtras builds the canvas.
    void boot() {
        game.boot();
        start->admob = &game.admob();
    }
    AudioSource& music() { return *game.gm().music; }
    // The promotion fetcher reports its request as finished.
    void requestFinishes() { game.gm().callHasbeenMade = true; }
};

}  // namespace

TEST_F(StartScene, WithoutAdsThePromoIsSkippedOneSecondAfterTheRequestAndTheMusicRestarts) {
    // Only 1 brings up the start screen in these tests; 0 and 2 must both take the skipping path.
    for (int showAds : {0, 2}) {
        SCOPED_TRACE(showAds);
        game.showAds = showAds;
        boot();
        EXPECT_TRUE(cover->activeSelf()) << "covered from creation";
        game.seconds(2);
        EXPECT_FALSE(game.gm().appHasBeenOpened) << "waiting for the promotion request";
        EXPECT_FALSE(music().isPlaying());

        requestFinishes();
        game.host.frame();
        EXPECT_TRUE(game.gm().appHasBeenOpened);
        EXPECT_EQ(music().clip, game.mainMusic);
        EXPECT_TRUE(music().isPlaying());
        EXPECT_FLOAT_EQ(music().volume(), 0.35f);
        // Taken after the first start of the music, so the restart at the skip shows up as exactly
        // one more play.
        uint64_t plays = music().playCount();
        // 0.95 s stays just short of the one second wait and the next 0.05 s completes it, which
        // pins the moment of the skip from both sides.
        game.seconds(0.95);
        EXPECT_FALSE(game.gm().appHasStarted);
        EXPECT_TRUE(splash->activeSelf());
        EXPECT_TRUE(cover->activeSelf());
        game.seconds(0.05);
        EXPECT_TRUE(game.gm().appHasStarted);
        EXPECT_FALSE(splash->activeSelf());
        EXPECT_FALSE(cover->activeSelf()) << "the cover lifts one second after the request too";
        EXPECT_EQ(music().playCount(), plays + 1)
            << "the menu music starts again from its beginning";
        game.seconds(3);
        EXPECT_FALSE(promo->activeSelf()) << "the start screen is never shown without ads";
        EXPECT_EQ(music().playCount(), plays + 1) << "skipped once only";
        // The game state outlives its scene and an older instance wins over a new one, so without
        // this the second pass would run with appHasBeenOpened already set.
        GameManager::GM->object().destroy();
        game.host.frame();
    }
}

TEST_F(StartScene, WithAdsTheStartScreenStaysUntilThePlayerSkipsIt) {
    game.showAds = 1;
    boot();
    requestFinishes();
    game.host.frame();
    EXPECT_TRUE(promo->activeSelf());
    game.seconds(10);
    EXPECT_TRUE(promo->activeSelf());
    EXPECT_FALSE(game.gm().appHasStarted);
    EXPECT_TRUE(splash->activeSelf());

    start->SkipPromo();
    EXPECT_FALSE(promo->activeSelf());
    EXPECT_FALSE(splash->activeSelf());
    EXPECT_TRUE(game.gm().appHasStarted);
    EXPECT_TRUE(music().isPlaying());
}

TEST_F(StartScene, ASecondVisitInTheSameRunShowsNoPromoAndKeepsTheMusicGoing) {
    game.showAds = 1;
    game.promotionRequestDone = true;
    // The old builder is copied into the capture before the assignment replaces it; calling
    // game.startExtras from inside would call this lambda again without end.
    game.startExtras = [base = game.startExtras](Scene& s, SceneObject& holder) {
        base(s, holder);
        GameManager& gm = *holder.getComponent<GameManager>();
        gm.appHasBeenOpened = true;  // the menus were reached before
    };
    boot();
    music().clip = game.mainMusic;
    music().play();
    uint64_t plays = music().playCount();
    game.seconds(3);
    EXPECT_FALSE(promo->activeSelf());
    EXPECT_FALSE(game.gm().appHasStarted) << "no automatic skip either";
    EXPECT_EQ(music().playCount(), plays);
    EXPECT_FALSE(cover->activeSelf());
}

TEST_F(StartScene, SoundOffKeepsTheMusicSilent) {
    boot();
    // The skip still happens and the source keeps playing; silence comes from the volume, not from
    // stopping the music.
    game.gm().wantSoundOff = true;
    requestFinishes();
    game.seconds(2);
    EXPECT_TRUE(music().isPlaying());
    EXPECT_EQ(music().volume(), 0.0f);
}

TEST_F(StartScene, StartGameShowsTheInterstitialAndOpensTheMenuByName) {
    game.showAds = 1;
    boot();
    requestFinishes();
    // Long enough to pass the one second wait after the request, so the button is pressed on a
    // settled screen.
    game.seconds(1.5);
    game.interstitialReady();
    start->StartGame();
    EXPECT_TRUE(cover->activeSelf());
    EXPECT_EQ(game.interstitialsShown(), 1);
    EXPECT_TRUE(music().isPlaying()) << "the menu keeps the same music";
    game.host.frame();
    EXPECT_EQ(game.sceneName(), contract::kMainMenu);
}

TEST_F(StartScene, QuitStopsTheMusicRemovesTheBannerAndEndsTheGame) {
    game.showAds = 1;
    boot();
    requestFinishes();
    game.seconds(1.5);
    // Puts a known banner in the manager, also the last one in the SDK's list, so the destroyed
    // flag read below belongs to the banner Quit had to remove.
    game.admob().bannerView = game.ads->createBanner("unit", {}, AdPosition::Bottom);
    start->Quit();
    EXPECT_TRUE(cover->activeSelf());
    EXPECT_FALSE(music().isPlaying());
    EXPECT_TRUE(game.ads->banners.back()->destroyed);
    EXPECT_TRUE(game.engine.quitRequested());
}
