#pragma once
// The ad network identifiers: settings of the build, with their built-in values in this
// one place. A config entry can replace them (see app options).
#include <string>

namespace lap {

struct AdSettings {
    std::string appID = "lapline-desktop~app-0001";
    std::string bannerID_Android = "lapline-desktop/banner-0001";
    std::string intersticialID_Android = "lapline-desktop/interstitial-0001";

    // The values in use for this run (the built-ins unless replaced at start).
    static AdSettings& current() {
        static AdSettings s;
        return s;
    }
};

}  // namespace lap
