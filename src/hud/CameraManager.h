#pragma once
// Puts the main camera exactly on the chase or the cockpit anchor every frame.
#include "platform/core/SceneObject.h"

namespace lap {

class CameraManager : public Cloneable<CameraManager> {
public:
    Ref<Transform> camTP_Pos;
    Ref<Transform> camFP_Pos;
    bool thirdP = true;

    void update() override;
    // The anchors ride on a car that is drawn between physics poses: follow them there.
    void onPreRender() override;
    void visitRefs(RefRemap& r) override {
        r(camTP_Pos);
        r(camFP_Pos);
    }
};

}  // namespace lap
