#pragma once
// The ground probe: every physics step one ray straight down the probe's own down axis;
// the normal it hits, turned a quarter turn about the probe's right axis, points along
// the ground in the probe's heading. Its height says whether the ground ahead rises,
// falls or is level (within +-0.05, about 2.9 degrees). The flags keep their values
// while the ray hits nothing, and a height of exactly +-0.05 changes none of them.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace lap {

class RigidBody;

class RayCasts : public Cloneable<RayCasts> {
public:
    float distanceDwn = 0;
    float angleSlope = 0;
    bool onSlopeUp = false;
    bool onSlopeDown = false;
    bool onFlat = false;

private:
    Vec3 normalDwn{0.0f};
    // The car the probe rides on: the ray passes through its own boxes.
    Ref<RigidBody> body_;

public:
    void fixedUpdate() override { RayCasting(); }
    void RayCasting();
    void visitRefs(RefRemap& r) override;

    // Sets the three flags from the height of the surface forward direction.
    static void classify(float height, bool& up, bool& down, bool& flat);
    const Vec3& surfaceForward() const { return normalDwn; }
};

}  // namespace lap
