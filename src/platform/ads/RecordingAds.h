#pragma once
// A recording fake of the ads SDK for tests: every call is written to `calls` in order,
// ads load only when the test says so, and the test closes interstitials.
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/AdsSdk.h"

namespace lap {

class RecordingAds : public AdsSdk {
public:
    struct Banner : BannerView {
        RecordingAds* sdk;
        int id;
        bool destroyed = false, visible = false;
        void loadAd(const AdRequest&) override {
            sdk->calls.push_back("banner" + std::to_string(id) + ".load");
        }
        void show() override {
            sdk->calls.push_back("banner" + std::to_string(id) + ".show");
            if (!destroyed) visible = true;
        }
        void hide() override {
            sdk->calls.push_back("banner" + std::to_string(id) + ".hide");
            visible = false;
        }
        void destroy() override {
            sdk->calls.push_back("banner" + std::to_string(id) + ".destroy");
            destroyed = true;
            visible = false;
        }
    };
    struct Interstitial : InterstitialAd {
        RecordingAds* sdk;
        int id;
        bool loaded = false, shown = false;
        void loadAd(const AdRequest&) override {
            sdk->calls.push_back("interstitial" + std::to_string(id) + ".load");
            loaded = sdk->interstitialsLoadAtOnce;
        }
        bool isLoaded() const override { return loaded; }
        void show() override {
            sdk->calls.push_back("interstitial" + std::to_string(id) + ".show");
            shown = true;
        }
    };

    // An interstitial is ready as soon as it is asked to load (else when a test says so).
    bool interstitialsLoadAtOnce = false;

    void initialize(const std::string& appId) override { calls.push_back("initialize " + appId); }
    std::shared_ptr<BannerView> createBanner(const std::string& unit, AdSize size,
                                             AdPosition) override {
        auto b = std::make_shared<Banner>();
        b->sdk = this;
        b->id = int(banners.size()) + 1;
        banners.push_back(b);
        calls.push_back("createBanner " + unit + " " + std::to_string(size.width) + "x" +
                        std::to_string(size.height));
        return b;
    }
    std::shared_ptr<InterstitialAd> createInterstitial(const std::string& unit) override {
        auto i = std::make_shared<Interstitial>();
        i->sdk = this;
        i->id = int(interstitials.size()) + 1;
        interstitials.push_back(i);
        calls.push_back("createInterstitial " + unit);
        return i;
    }
    // The player closes the interstitial `i` (copies the handler first, as the real SDKs do).
    void close(const std::shared_ptr<Interstitial>& i) {
        auto keep = i;
        auto handler = keep->onAdClosed;
        if (handler) handler();
    }
    int count(const std::string& prefix) const {
        int n = 0;
        for (auto& c : calls)
            if (c.rfind(prefix, 0) == 0) ++n;
        return n;
    }

    std::vector<std::string> calls;
    std::vector<std::shared_ptr<Banner>> banners;
    std::vector<std::shared_ptr<Interstitial>> interstitials;
};

}  // namespace lap
