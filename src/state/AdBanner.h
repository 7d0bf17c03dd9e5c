#pragma once
// The banner the ads manager keeps, as the game state sees it: the game state shows it
// when a scene has started, without knowing the ads manager. The "AdmobManager" component
// is one; the game state finds it on the scene's "AdmobManager" object.
#include <memory>

#include "platform/ads/AdsSdk.h"
#include "platform/core/Component.h"

namespace lap {

class AdBanner : public Component {
public:
    std::shared_ptr<BannerView> bannerView;
};

}  // namespace lap
