#pragma once
// The advertising SDK as the game uses it: initialise with an application identifier;
// banner views (create for an ad unit with a size and position, load with a request,
// show, hide, destroy); interstitials (create, subscribe to the closed event, load,
// ask whether loaded, show). A backend provides AdsSdk; the desktop one draws house ads
// with the game's interface, tests use a recording fake.
#include <functional>
#include <memory>
#include <string>

namespace lap {

struct AdRequest {};  // no targeting, keywords or test devices

struct AdSize {
    int width = 320, height = 50;
};
enum class AdPosition { Bottom, Top };

class BannerView {
public:
    virtual ~BannerView() = default;
    virtual void loadAd(const AdRequest& request) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    // Safe to call again on a destroyed banner (it does nothing then).
    virtual void destroy() = 0;
};

class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    virtual void loadAd(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
    // Raised on the main thread when the player closes the ad.
    std::function<void()> onAdClosed;
};

class AdsSdk {
public:
    virtual ~AdsSdk() = default;
    virtual void initialize(const std::string& appId) = 0;
    virtual std::shared_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size,
                                                     AdPosition position) = 0;
    virtual std::shared_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) = 0;
};

}  // namespace lap
