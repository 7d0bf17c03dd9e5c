#pragma once
// Fetches the remote promotion document at start-up: it switches ads on or off for the
// run and brings the start screen's image and store link. The start scene and the ad
// manager wait for GameManager::callHasbeenMade, which is set once the request ends.
#include <optional>
#include <string>

#include "ads/MyJSON.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Ui.h"

namespace lap {

class LoadUrl : public Cloneable<LoadUrl> {
private:
    std::optional<MyJSON> myjson;
    void hideSplash();

public:
    std::string url;
    Ref<RawImage> img;

    void onCreate() override;
    void visitRefs(RefRemap& r) override { r(img); }

    void ShowAds();
    void OpenWebsite();
    Sequence GetFileFromServer();

    bool hasDocument() const { return myjson.has_value(); }
    const MyJSON* document() const { return myjson ? &*myjson : nullptr; }
};

}  // namespace lap
