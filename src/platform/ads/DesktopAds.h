#pragma once
// The desktop ads SDK: there is no ad network on a desktop, so it serves the game's own
// house ads. Ads "load" after a short delay; a shown interstitial covers the screen until
// the player closes it (click, tap or back key, allowed after a short delay; headless runs
// close it by themselves). The interface layer draws what `state()` describes.
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/AdsSdk.h"
#include "platform/core/Engine.h"

namespace lap {

struct DesktopAdsOptions {
    double loadDelaySeconds = 0.8;  // an ad is ready this long after its load request
    double closableAfterSeconds = 1.0;
    double autoCloseSeconds = -1;  // < 0: only the player closes an interstitial
};

class DesktopAds : public AdsSdk, public EngineSystem {
public:
    explicit DesktopAds(DesktopAdsOptions options = {}) : options_(options) {}

    void initialize(const std::string& appId) override;
    std::shared_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size,
                                             AdPosition position) override;
    std::shared_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) override;
    void beginFrame(Engine& engine) override;

    struct State {
        bool initialized = false;
        bool bannerVisible = false;  // a loaded, shown, not destroyed banner exists
        AdSize bannerSize;
        AdPosition bannerPosition = AdPosition::Bottom;
        bool interstitialShowing = false;
        bool interstitialClosable = false;
        double interstitialShownFor = 0;
    };
    State state() const;
    // The player dismissed the interstitial (ignored until it is closable).
    bool closeInterstitial();
    // How many interstitials were shown so far (reports, tests).
    int interstitialsShown() const { return shownCount_; }
    const DesktopAdsOptions& options() const { return options_; }

private:
    class Banner;
    class Interstitial;
    DesktopAdsOptions options_;
    bool initialized_ = false;
    double now_ = 0;
    std::vector<std::weak_ptr<Banner>> banners_;
    std::vector<std::weak_ptr<Interstitial>> interstitials_;
    std::shared_ptr<Interstitial> showing_;
    double showingSince_ = 0;
    int shownCount_ = 0;
};

// Installs the desktop SDK as the engine's AdsSdk service and ticks it every frame.
std::shared_ptr<DesktopAds> installDesktopAds(Engine& engine, DesktopAdsOptions options = {});

}  // namespace lap
