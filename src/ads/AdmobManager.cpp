/*
 * Drives banner and interstitial ads from the shared game state. A start sequence waits for the
 * promotion request to finish, then initialises the SDK and requests the first interstitial;
 * closing an interstitial requests the next. The per-frame update records the scene name that the
 * banner code relies on, and a showAds of 0 turns requests and displays into no-ops.
 */
#include "ads/AdmobManager.h"

#include "ads/AdSettings.h"
#include "platform/core/Engine.h"
#include "state/GameManager.h"
#include "state/SceneContract.h"

namespace lap {

AdmobManager::AdmobManager() {
    const AdSettings& ids = AdSettings::current();
    appID = ids.appID;
    bannerID_Android = ids.bannerID_Android;
    intersticialID_Android = ids.intersticialID_Android;
}

AdsSdk& AdmobManager::sdk() const {
    return *require(engine().service<AdsSdk>(), "ads SDK");
}

void AdmobManager::onStart() {
    startSequence(StartSequence());
}

Sequence AdmobManager::StartSequence() {
    while (!GameManager::GM->callHasbeenMade) co_await nextFrame();
    if (GameManager::GM->showAds == 0) co_await nextFrame();
    sdk().initialize(appID);
    RequestIntersticial();
}

void AdmobManager::update() {
    activeScene = &engine().activeScene();
    sceneName = activeScene->name();
    if (sceneName != contract::kMainMenu && bannerView) bannerView->destroy();
}

void AdmobManager::ShowBanner() {
    if (GameManager::GM->showAds == 0) return;
    // sceneName is filled by update(), so a call before the first update finds it empty and
    // creates no banner.
    if (sceneName == contract::kMainMenu) {
        bannerID = bannerID_Android;
        // The old banner is destroyed before its pointer is replaced, so two never overlap.
        if (bannerView) bannerView->destroy();
        bannerView = sdk().createBanner(bannerID, AdSize{320, 50}, AdPosition::Bottom);
        bannerView->loadAd(AdRequest{});
    } else if (bannerView) {
        bannerView->destroy();
    }
}

void AdmobManager::DestroyBanner() {
    if (GameManager::GM->showAds != 0 && bannerView) bannerView->destroy();
}

void AdmobManager::ShowIntersticial() {
    if (GameManager::GM->showAds != 0 && intersticial && intersticial->isLoaded())
        intersticial->show();
}

void AdmobManager::RequestIntersticial() {
    if (GameManager::GM->showAds == 0) return;
    intersticialClosed = false;
    intersticialID = intersticialID_Android;
    intersticial = sdk().createInterstitial(intersticialID);
    // The ad may outlive this component, so the callback holds a Ref and checks it for null
    // instead of capturing this.
    Ref<AdmobManager> self(this);
    intersticial->onAdClosed = [self] {
        if (AdmobManager* m = self.get()) m->Intersticial_OnAdClosed();
    };
    intersticial->loadAd(AdRequest{});
}

void AdmobManager::Intersticial_OnAdClosed() {
    if (GameManager::GM->showAds == 0) return;
    intersticialClosed = true;
    RequestIntersticial();
}

}  // namespace lap
