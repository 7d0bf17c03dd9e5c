#pragma once
// The player's car on the second circuit, with its hills: a lowered centre of mass, a
// push along the car's forward axis while the throttle is pressed (full on a rising
// slope, half on level ground or a falling one, none before the ground probe has seen
// any ground nor while the cars wait for the start), a coasting brake at any speed and a far
// stronger hold brake. Its readout shows speed x 15.
#include "platform/physics/RigidBody.h"
#include "track/RayCasts.h"
#include "vehicle/PlayerCarController.h"

namespace lap {

class RearWheelDrive02 : public Cloneable<RearWheelDrive02, PlayerCarController> {
public:
    Ref<RigidBody> rb;
    float PARACHUTE = -10000;  // N along the body's forward axis; negative pushes backward
    Vec3 centerMassVector{0.0f};
    float centerMass = -0.64f;
    Ref<RayCasts> rayCasts;
    float speedOnKmh = 0;

    void speedometer() override;
    void visitRefs(RefRemap& remap) override;

protected:
    float holdBrake() const override { return 1000000; }
    void firstActivationExtra() override;
    void physicsStep() override;
};

}  // namespace lap
