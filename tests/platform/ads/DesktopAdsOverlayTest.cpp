#include <gtest/gtest.h>

#include "../../scenes/ui/ScreenShots.h"
#include "../../scenes/ui/UiProbe.h"
#include "../../screens/ScreenGame.h"
#include "platform/ads/DesktopAdsOverlay.h"
#include "platform/input/DeviceInputFeeder.h"
#include "platform/ui/UiSystem.h"
#include "screens/IsWantingToExit.h"

using namespace lap;
using screentest::Game;

namespace {

// The game with the desktop SDK and its overlay, wired as the window host does: the
// device feeder first (it writes the frame's back key), then the SDK, then the overlay.
struct AdsOnDesktop : ::testing::Test {
    Game game;
    DeviceInputFeeder feeder{game.engine};
    std::shared_ptr<DesktopAds> ads;
    std::unique_ptr<DesktopAdsOverlay> overlay;
    UiSystem ui{game.engine};
    int clicks = 0;
    Ref<Button> below;  // a button of the game under the ads

    void SetUp() override {
        ads =
            installDesktopAds(game.engine, {.loadDelaySeconds = 0.5, .closableAfterSeconds = 1.0});
        overlay = std::make_unique<DesktopAdsOverlay>(game.engine, *ads);
        game.showAds = 1;
        game.startExtras = [](Scene&, SceneObject& holder) {
            holder.addComponent<IsWantingToExit>();
        };
        game.boot();
        game.gm().appHasStarted = true;  // the start screen has been passed
        SceneObject& canvas = game.engine.createObject("GameCanvas");
        canvas.addComponent<Canvas>();
        SceneObject& o = game.engine.createObject("Play", &canvas);
        auto& rt = o.addComponent<RectTransform>();
        rt.size = {400, 200};  // centred: under the middle of the interstitial
        o.addComponent<Image>();
        auto& b = o.addComponent<Button>();
        b.onClick = [this] { ++clicks; };
        below = &b;
    }
    void TearDown() override { overlay.reset(); }

    // An interstitial loaded and shown, as the ad manager would.
    std::shared_ptr<InterstitialAd> showInterstitial(int* closed) {
        auto ad = ads->createInterstitial("house");
        ad->onAdClosed = [closed] { ++*closed; };
        ad->loadAd({});
        game.seconds(0.6);
        EXPECT_TRUE(ad->isLoaded());
        ad->show();
        game.host.frame();
        return ad;
    }
};

}  // namespace

TEST_F(AdsOnDesktop, TheBannerShowsWhileTheSdkHasAVisibleBannerAtTheBottomCentre) {
    auto banner = ads->createBanner("house", {320, 50}, AdPosition::Bottom);
    game.host.frame();
    EXPECT_FALSE(overlay->banner()->activeSelf()) << "not loaded yet";
    banner->loadAd({});
    game.seconds(0.6);
    ASSERT_TRUE(overlay->banner()->activeSelf());
    Vec2 c;
    SceneObject& card = overlay->banner()->transform().children().at(0)->object();
    ASSERT_TRUE(uiprobe::centreOf(ui, game.engine, card, c));
    EXPECT_NEAR(c.x, 640, 0.5f);
    EXPECT_NEAR(c.y, 720 - 25, 0.5f);  // 50 units tall, on the bottom edge
    banner->hide();
    game.host.frame();
    EXPECT_FALSE(overlay->banner()->activeSelf());
    banner->show();
    game.host.frame();
    EXPECT_TRUE(overlay->banner()->activeSelf());
    banner->destroy();
    game.host.frame();
    EXPECT_FALSE(overlay->banner()->activeSelf());
}

TEST_F(AdsOnDesktop, WhileTheInterstitialShowsNothingBelowReactsAndItsCloseButtonClosesIt) {
    uiprobe::tap(ui, game.engine, below->object());
    ASSERT_EQ(clicks, 1);
    int closed = 0;
    auto ad = showInterstitial(&closed);
    ASSERT_TRUE(overlay->interstitial()->activeSelf());
    Vec2 playPlace;
    overlay->interstitial()->setActive(false);
    ASSERT_TRUE(uiprobe::centreOf(ui, game.engine, below->object(), playPlace));
    overlay->sync();

    // Not closable yet: no close button, taps and keys reach nothing.
    EXPECT_FALSE(overlay->closeButton()->object().activeSelf());
    uiprobe::tapAt(ui, playPlace);
    ui.navigate(0, -1);
    ui.submitDown();
    ui.submitUp();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(ui.focusedButton(), nullptr);

    game.seconds(1.0);
    ASSERT_TRUE(overlay->closeButton()->object().activeSelf());
    // Keyboard players find the close button by themselves.
    EXPECT_EQ(ui.focusedButton(), overlay->closeButton());
    uiprobe::tapAt(ui, playPlace);
    EXPECT_EQ(clicks, 1);
    uiprobe::tap(ui, game.engine, overlay->closeButton()->object());
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(ads->state().interstitialShowing);
    EXPECT_FALSE(overlay->interstitial()->activeSelf());
    uiprobe::tapAt(ui, playPlace);
    EXPECT_EQ(clicks, 2);
}

TEST_F(AdsOnDesktop, TheBackKeyClosesTheInterstitialWithoutOpeningTheExitConfirmation) {
    int closed = 0;
    auto ad = showInterstitial(&closed);
    // Too early to close: the back key is still the ad's, the game does not see it.
    feeder.pressBack();
    game.host.frame();
    EXPECT_EQ(closed, 0);
    EXPECT_FALSE(game.gm().isWantingToExit);

    game.seconds(1.0);
    feeder.pressBack();
    game.host.frame();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(ads->state().interstitialShowing);
    EXPECT_FALSE(game.gm().isWantingToExit);
    EXPECT_FALSE(game.gm().blackScreenMain->activeSelf());

    // With no ad up, the back key is the game's again.
    feeder.pressBack();
    game.host.frame();
    EXPECT_TRUE(game.gm().isWantingToExit);
}

TEST_F(AdsOnDesktop, TheExitConfirmationsOwnInterstitialClosesByBackKeyAndTheConfirmationStays) {
    // The scene's ad manager has loaded its interstitial (ads are on).
    game.seconds(0.6);
    ASSERT_TRUE(game.gm().admob);
    auto& admob = static_cast<AdmobManager&>(*game.gm().admob);
    ASSERT_TRUE(admob.intersticial && admob.intersticial->isLoaded());
    feeder.pressBack();
    game.host.frame();
    EXPECT_TRUE(game.gm().isWantingToExit);
    EXPECT_TRUE(ads->state().interstitialShowing);
    game.seconds(1.1);
    feeder.pressBack();
    game.host.frame();
    EXPECT_FALSE(ads->state().interstitialShowing);
    EXPECT_TRUE(game.gm().blackScreenMain->activeSelf())
        << "the confirmation is what the player asked for";
    EXPECT_FALSE(game.engine.quitRequested());
}

TEST_F(AdsOnDesktop, TheHouseInterstitialAndBannerAreDrawn) {
    REQUIRE_SCREEN_GL();
    int closed = 0;
    auto ad = showInterstitial(&closed);
    auto waiting = screenshot::take(game.engine, "interstitial-waiting");
    game.seconds(1.0);
    auto shot = screenshot::take(game.engine, "interstitial");
    // The close button's light ring is there now, top right, and the card covers the game.
    screenshot::Px ring = shot.at(1280 - 60 - 31, 720 - 60);
    EXPECT_GT(ring.r, 150);
    screenshot::Px before = waiting.at(1280 - 60 - 31, 720 - 60);
    EXPECT_LT(before.r, ring.r);
    screenshot::Px centre = shot.at(640, 360);
    EXPECT_LT(centre.r + centre.g + centre.b, 600) << "the white game button must not show through";
    // The circuit picture on the right: grey asphalt at the left of its loop, over the
    // card's dark blue inside the loop.
    screenshot::Px road = shot.at(765, 360), inside = shot.at(940, 360);
    EXPECT_GT(road.r, inside.r + 30);
    EXPECT_GT(road.g, inside.g + 30);
    ad.reset();
    uiprobe::tap(ui, game.engine, overlay->closeButton()->object());

    auto banner = ads->createBanner("house", {320, 50}, AdPosition::Bottom);
    banner->loadAd({});
    game.seconds(0.6);
    auto withBanner = screenshot::grab(game.engine);
    screenshot::Px icon = withBanner.at(640 - 160 + 25, 25);
    EXPECT_GT(icon.r, 200);  // the accent app icon at the banner's left end
}
