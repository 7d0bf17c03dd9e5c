#pragma once
// The game's use of the advertising SDK: initialises it once the promotion request has
// finished, keeps one interstitial loaded, creates the banner in the main menu and
// removes it everywhere else. Every scene has its own on an object named "AdmobManager".
#include <memory>
#include <string>

#include "platform/ads/AdsSdk.h"
#include "state/AdBanner.h"

namespace lap {

class Scene;

class AdmobManager : public Cloneable<AdmobManager, AdBanner> {
public:
    AdmobManager();

    std::string appID;
    std::string bannerID;
    std::string bannerID_Android;
    std::string bannerID_iOS;
    std::string intersticialID;
    std::string intersticialID_Android;
    std::string intersticialID_iOs;
    std::shared_ptr<InterstitialAd> intersticial;
    Scene* activeScene = nullptr;
    std::string sceneName;
    bool intersticialClosed = false;

    void onStart() override;
    void update() override;

    void ShowBanner();
    void DestroyBanner();
    void ShowIntersticial();
    void RequestIntersticial();
    void Intersticial_OnAdClosed();

private:
    Sequence StartSequence();
    AdsSdk& sdk() const;
};

}  // namespace lap
