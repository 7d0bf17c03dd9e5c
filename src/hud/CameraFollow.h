#pragma once
// A smoothed chase camera: every physics step it turns toward its target and slides
// toward a point at a fixed offset in the target's own frame.
#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"

namespace lap {

class CameraFollow : public Cloneable<CameraFollow> {
public:
    Ref<Transform> objectToFollow;
    Vec3 offset{0, 0, 0};
    float followSpeed = 10;
    float lookSpeed = 50;

    void onCreate() override { object().setInterpolated(true); }
    void update() override;
    void fixedUpdate() override;
    void LookAtTarget();
    void MoveToTarget();
    void visitRefs(RefRemap& r) override { r(objectToFollow); }
};

// Travels with its target without turning with it.
class PosFollow : public Cloneable<PosFollow> {
public:
    Ref<Transform> target;
    void onCreate() override { object().setInterpolated(true); }
    void fixedUpdate() override;
    void visitRefs(RefRemap& r) override { r(target); }
};

}  // namespace lap
