/*
 * Imitates an ad network with nothing but the engine's clock: a load request notes the time at
 * which the ad counts as ready, and beginFrame() moves the clock on. Callers own their ads and the
 * SDK keeps weak references, apart from the interstitial on screen, which showing_ keeps alive
 * until closeInterstitial() releases it and calls its handler. The drawing side reads the result
 * through state().
 */
#include "platform/ads/DesktopAds.h"

#include <algorithm>

namespace lap {

class DesktopAds::Banner : public BannerView {
public:
    explicit Banner(DesktopAds& owner, AdSize size, AdPosition pos)
        : owner_(owner), size(size), position(pos) {}
    void loadAd(const AdRequest&) override {
        if (!destroyed) loadReadyAt = owner_.now_ + owner_.options_.loadDelaySeconds;
    }
    void show() override {
        if (!destroyed) shown = true;
    }
    void hide() override { shown = false; }
    void destroy() override {
        destroyed = true;
        shown = false;
    }
    bool visible() const {
        return !destroyed && shown && loadReadyAt >= 0 && owner_.now_ >= loadReadyAt;
    }

    // A plain reference, so the SDK must outlive the ads it creates.
    DesktopAds& owner_;
    AdSize size;
    AdPosition position;
    // -1 until a load is requested; a request at 10.0 with the default delay is ready at 10.8.
    double loadReadyAt = -1;
    bool shown = true;  // a loaded banner appears unless hidden
    bool destroyed = false;
};

class DesktopAds::Interstitial : public InterstitialAd,
                                 public std::enable_shared_from_this<Interstitial> {
public:
    explicit Interstitial(DesktopAds& owner) : owner_(owner) {}
    void loadAd(const AdRequest&) override {
        loadReadyAt = owner_.now_ + owner_.options_.loadDelaySeconds;
    }
    bool isLoaded() const override {
        return !used && loadReadyAt >= 0 && owner_.now_ >= loadReadyAt;
    }
    void show() override {
        if (!isLoaded() || owner_.showing_) return;
        // An interstitial shows once: used stays set, so loading it again does not make it ready.
        used = true;
        owner_.showing_ = shared_from_this();
        owner_.showingSince_ = owner_.now_;
        ++owner_.shownCount_;
    }
    DesktopAds& owner_;
    double loadReadyAt = -1;
    bool used = false;
};

void DesktopAds::initialize(const std::string&) {
    initialized_ = true;
}

std::shared_ptr<BannerView> DesktopAds::createBanner(const std::string&, AdSize size,
                                                     AdPosition position) {
    auto b = std::make_shared<Banner>(*this, size, position);
    banners_.push_back(b);
    return b;
}

std::shared_ptr<InterstitialAd> DesktopAds::createInterstitial(const std::string&) {
    auto i = std::make_shared<Interstitial>(*this);
    interstitials_.push_back(i);
    return i;
}

void DesktopAds::beginFrame(Engine& engine) {
    // Unscaled time, so slowing or pausing the game does not hold up the ads.
    now_ = engine.time().unscaledTime();
    banners_.erase(
        std::remove_if(banners_.begin(), banners_.end(), [](auto& w) { return w.expired(); }),
        banners_.end());
    interstitials_.erase(std::remove_if(interstitials_.begin(), interstitials_.end(),
                                        [](auto& w) { return w.expired(); }),
                         interstitials_.end());
    if (showing_ && options_.autoCloseSeconds >= 0 &&
        now_ - showingSince_ >= options_.autoCloseSeconds) {
        // Backdates the start so the closing test passes even when the automatic close comes
        // before the closable delay: at 5.0 with a delay of 1.0 the start becomes 4.0.
        showingSince_ = now_ - options_.closableAfterSeconds;
        closeInterstitial();
    }
}

DesktopAds::State DesktopAds::state() const {
    State s;
    s.initialized = initialized_;
    // If several banners are visible, the last one created wins.
    for (auto& w : banners_) {
        if (auto b = w.lock(); b && b->visible()) {
            s.bannerVisible = true;
            s.bannerSize = b->size;
            s.bannerPosition = b->position;
        }
    }
    if (showing_) {
        s.interstitialShowing = true;
        s.interstitialShownFor = now_ - showingSince_;
        s.interstitialClosable = s.interstitialShownFor >= options_.closableAfterSeconds;
    }
    return s;
}

bool DesktopAds::closeInterstitial() {
    if (!showing_ || now_ - showingSince_ < options_.closableAfterSeconds) return false;
    // Keep the ad alive and copy the handler: the handler usually replaces the ad.
    std::shared_ptr<Interstitial> ad = std::move(showing_);
    // Cleared before the handler runs, so that the handler can show another ad at once; show()
    // refuses while showing_ is set.
    showing_.reset();
    auto handler = ad->onAdClosed;
    if (handler) handler();
    return true;
}

std::shared_ptr<DesktopAds> installDesktopAds(Engine& engine, DesktopAdsOptions options) {
    auto ads = std::make_shared<DesktopAds>(options);
    engine.setService<AdsSdk>(ads);
    engine.addSystem(ads.get());
    return ads;
}

}  // namespace lap
