#pragma once
// The tail lights of a car: dim while it drives, bright while it brakes. A car brakes when
// a wheel's brake is on, or when a driven wheel's torque works against the way it rolls
// (the brake pedal of a car that reverses on the same pedal). Read from the wheel
// colliders just before drawing, so it never changes the race.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/MeshRenderer.h"

namespace lap {

class CarLights : public Cloneable<CarLights> {
public:
    Ref<MeshRenderer> tailLights;
    Color running{0.42f, 0.03f, 0.02f, 1};
    Color braking{1.0f, 0.2f, 0.12f, 1};

    // Whether these wheels brake the car now.
    static bool isBraking(const std::vector<WheelCollider*>& wheels);

    void onPreRender() override;
    void visitRefs(RefRemap& remap) override;
};

}  // namespace lap
