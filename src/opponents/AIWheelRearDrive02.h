#pragma once
// The second circuit's opponent: a large push whose size follows the slope under the car
// (from its ground probe) and whether the player leads it, none while the cars wait for
// the start; four opponent numbers.
#include "opponents/OpponentDriver.h"

namespace lap {

class RigidBody;
class RayCasts;

class AIWheelRearDrive02 : public Cloneable<AIWheelRearDrive02, OpponentDriver> {
public:
    Ref<RigidBody> rb;
    float PARACHUTE = -10000;
    Vec3 centerMassVector{0.0f};
    float centerMass = -0.64f;
    Ref<RayCasts> rayCasts;
    float sensibilityCheckP = 8;

    void onStart() override { setUp(); }
    void fixedUpdate() override;
    void visitRefs(RefRemap& r) override;

    // The push of the table for an opponent number (1..4) and the player's lead.
    static float pushFor(int carNumber, bool playerAhead);

protected:
    void lowerCentreOfMass() override;
};

}  // namespace lap
