/*
 * Drives AdmobManager frame by frame against an SDK that records its calls, then checks the
 * desktop ads against simulated time. The fixture can build a main menu or a race scene, each with
 * a GameManager and an AdmobManager. A test opens one, sets flags on the game manager, runs frames
 * and compares the recorded calls, whose order matters as much as their content.
 */
#include <gtest/gtest.h>

#include "ads/AdmobManager.h"
#include "platform/ads/DesktopAds.h"
#include "platform/ads/RecordingAds.h"
#include "platform/core/Engine.h"
#include "platform/core/HeadlessHost.h"
#include "platform/store/SettingsStore.h"
#include "state/GameManager.h"
#include "state/SceneContract.h"

using namespace lap;

namespace {
struct AdsFixture : ::testing::Test {
    Engine engine;
    HeadlessHost host{engine};
    std::shared_ptr<RecordingAds> ads = std::make_shared<RecordingAds>();
    GameManager* gm = nullptr;
    AdmobManager* admob = nullptr;

    void SetUp() override {
        // GM is static and outlives a single test, so it is cleared before a new scene makes its
        // own manager.
        GameManager::GM.reset();
        engine.setService<SettingsStore>(std::make_shared<MemoryStore>());
        engine.setService<AdsSdk>(ads);
        engine.registerScene(
            {1, std::string(contract::kMainMenu), [this](Scene& s) { build(s); }, {}});
        engine.registerScene(
            {2, std::string(contract::kRace01), [this](Scene& s) { build(s); }, {}});
    }
    void build(Scene& s) {
        SceneObject& g = s.create(std::string(contract::kGameManagerObject));
        g.addComponent<GameManager>().blackScreenMain = &s.create("cover", &g);
        s.create(std::string(contract::kAdmobManagerObject)).addComponent<AdmobManager>();
    }
    // Sets showAds between the load and the frame it runs, so that frame already sees the test's
    // value. Both pointers are looked up anew on each call, since a test may open a second scene.
    void open(int index, int showAds) {
        engine.loadSceneNow(index);
        gm = GameManager::GM.get();
        gm->showAds = showAds;
        admob = engine.find(contract::kAdmobManagerObject)->getComponent<AdmobManager>();
        host.frame();
    }
};
}  // namespace

TEST_F(AdsFixture, WaitsForThePromotionRequestThenInitialisesAndRequests) {
    open(1, 1);
    host.runFrames(5);
    EXPECT_TRUE(ads->calls.empty()) << "nothing before the promotion request has finished";
    gm->callHasbeenMade = true;
    host.frame();
    ASSERT_EQ(ads->calls.size(), 3u);
    // rfind from position 0 can match only at the start, so this checks the prefix and leaves the
    // rest of the call open.
    EXPECT_EQ(ads->calls[0].rfind("initialize ", 0), 0u);
    EXPECT_EQ(ads->calls[1], "createInterstitial " + admob->intersticialID_Android);
    EXPECT_EQ(ads->calls[2], "interstitial1.load");
    EXPECT_FALSE(admob->intersticialClosed);
}

TEST_F(AdsFixture, WithAdsOffTheSdkIsStillInitialisedOneFrameLaterAndNothingElseHappens) {
    open(1, 0);
    gm->callHasbeenMade = true;
    host.frame();
    // The first frame after the request has finished makes no call; the initialisation comes in
    // the second.
    EXPECT_TRUE(ads->calls.empty());
    host.frame();
    EXPECT_EQ(ads->calls, (std::vector<std::string>{"initialize " + admob->appID}));
    admob->ShowBanner();
    admob->ShowIntersticial();
    admob->DestroyBanner();
    admob->RequestIntersticial();
    EXPECT_EQ(ads->calls.size(), 1u);
    EXPECT_FALSE(admob->bannerView);
}

TEST_F(AdsFixture, TheBannerLivesOnlyInTheMainMenuAndIsNeverDoubled) {
    open(1, 1);
    admob->ShowBanner();
    admob->ShowBanner();
    ASSERT_EQ(ads->banners.size(), 2u);
    EXPECT_TRUE(ads->banners[0]->destroyed) << "the second banner replaces the first";
    EXPECT_FALSE(ads->banners[1]->destroyed);
    EXPECT_EQ(ads->count("createBanner " + admob->bannerID_Android + " 320x50"), 2);

    open(2, 1);  // a race scene
    admob->ShowBanner();
    EXPECT_EQ(ads->banners.size(), 2u) << "no banner outside the main menu";
    // ShowBanner makes no banner here, so the menu's one is handed to the race scene's manager by
    // hand to give the next frame something to destroy.
    admob->bannerView = ads->banners[1];
    host.frame();
    EXPECT_TRUE(ads->banners[1]->destroyed)
        << "outside the menu any banner is destroyed every frame";
}

TEST_F(AdsFixture, AnInterstitialShowsOnlyOnceLoadedAndClosingRequestsTheNext) {
    open(1, 1);
    gm->callHasbeenMade = true;
    host.frame();
    admob->ShowIntersticial();
    EXPECT_EQ(ads->count("interstitial1.show"), 0) << "not loaded yet: skipped";
    // The recording SDK does not finish a load by itself in this test; setting the flag is what
    // lets the second ShowIntersticial through.
    ads->interstitials[0]->loaded = true;
    admob->ShowIntersticial();
    EXPECT_EQ(ads->count("interstitial1.show"), 1);
    ads->close(ads->interstitials[0]);
    // No frame runs between the close and these checks, so the next interstitial must be requested
    // within the close itself.
    EXPECT_TRUE(admob->intersticialClosed == false) << "a fresh request clears the flag again";
    ASSERT_EQ(ads->interstitials.size(), 2u);
    EXPECT_EQ(admob->intersticial, ads->interstitials[1]);
    EXPECT_EQ(ads->count("interstitial2.load"), 1);
}

TEST(DesktopAds, LoadsAfterADelayAndClosesOnlyWhenClosable) {
    Engine engine;
    HeadlessHost host(engine);
    // The waits below fall on both sides of the delays: 0.3 s is short of the 0.5 s load and 0.6 s
    // is past it; after show(), 0.5 s is short of the 1.0 s before closing and 1.1 s is past it.
    auto sdk = installDesktopAds(engine, {0.5, 1.0, -1});
    auto ad = sdk->createInterstitial("unit");
    bool closed = false;
    ad->onAdClosed = [&] { closed = true; };
    ad->loadAd({});
    host.runSeconds(0.3);
    EXPECT_FALSE(ad->isLoaded());
    host.runSeconds(0.3);
    EXPECT_TRUE(ad->isLoaded());
    ad->show();
    EXPECT_TRUE(sdk->state().interstitialShowing);
    host.runSeconds(0.5);
    EXPECT_FALSE(sdk->closeInterstitial()) << "too early to close";
    host.runSeconds(0.6);
    EXPECT_TRUE(sdk->state().interstitialClosable);
    EXPECT_TRUE(sdk->closeInterstitial());
    EXPECT_TRUE(closed);
    EXPECT_FALSE(ad->isLoaded()) << "an interstitial is shown once";
}
