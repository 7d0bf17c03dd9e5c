#pragma once
// Draws what the desktop ads SDK shows, with the game's interface: the house banner
// (320 x 50 reference units at the bottom or top centre) and the full-screen house
// interstitial, whose close button "X" appears once the ad may be closed. A click or tap
// on it, Enter on it, or the back key closes the ad. While the interstitial is up its
// layer is modal: nothing below reacts, and the back key goes to the ad only (it is taken
// out of the frame's input, so the exit confirmation never sees it).
//
// Both layers are persistent objects, so they survive scene loads. The window host makes
// one after the device input feeder (the feeder must write the frame's back key first):
//     DeviceInputFeeder devices(engine);
//     auto ads = installDesktopAds(engine);
//     DesktopAdsOverlay adsOverlay(engine, *ads);
// It must go before the engine does.
#include "platform/ads/DesktopAds.h"
#include "platform/core/Engine.h"
#include "platform/core/Ref.h"
#include "platform/ui/Ui.h"

namespace lap {

class DesktopAdsOverlay : public EngineSystem {
public:
    static constexpr int kBannerSortOrder = 1000;
    static constexpr int kInterstitialSortOrder = 1010;

    DesktopAdsOverlay(Engine& engine, DesktopAds& ads);
    ~DesktopAdsOverlay() override;
    DesktopAdsOverlay(const DesktopAdsOverlay&) = delete;
    DesktopAdsOverlay& operator=(const DesktopAdsOverlay&) = delete;

    // Takes the back key while an interstitial shows, then shows the SDK's state.
    void beginFrame(Engine& engine) override;
    // Shows the state again after the frame, so an ad the game asked for during the
    // frame already covers (and shields) the screen for the pointer events that follow.
    void endFrame(Engine& engine) override { sync(); }

    SceneObject* banner() const { return banner_.get(); }
    SceneObject* interstitial() const { return interstitial_.get(); }
    Button* closeButton() const { return close_.get(); }
    // What the SDK says, applied to the two layers (also for tests and pictures).
    void sync();

private:
    void buildBanner();
    void buildInterstitial();
    // The close control, and the chip with the seconds left before it appears.
    void buildCloseControl(SceneObject& root);
    void close();

    Engine& engine_;
    DesktopAds& ads_;
    Ref<SceneObject> banner_, interstitial_, closeChip_;
    Ref<RectTransform> bannerCard_;
    Ref<Button> close_;
    Ref<Text> countdown_;
    Ref<RawImage> circuitArt_;
};

}  // namespace lap
