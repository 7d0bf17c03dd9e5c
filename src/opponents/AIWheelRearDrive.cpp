/*
 * Drives the car one physics step at a time: push, brakes, then the shared steering and throttle
 * of driveTail.
 */
#include "opponents/AIWheelRearDrive.h"

#include "platform/physics/RigidBody.h"
#include "platform/physics/WheelCollider.h"
#include "race/ScenePlayManager.h"
#include "race/Slots.h"

namespace lap {

void AIWheelRearDrive::fixedUpdate() {
    RigidBody* body = require(getComponent<RigidBody>(), "rigid body of the car");
    ScenePlayManager& spm = standingsOf(*this);
    // Uses the force chosen in the previous step, since extraForce is set further down.
    if (!spm.heldForStart()) body->addRelativeForce({0, 0, extraForce});
    SlotFields slot = slotFields(spm, carNumber == 1 ? 2 : 3);
    const bool& stop = *slot.stopCar;
    extraForce = *slot.aheadOf ? 6000.0f : 0.0f;
    if (stop)
        brakeFirstFour(12000, 50000);
    else
        brakeFirstFour(0, 0);
    driveTail(spm, &stop, 4.5f);
}

}  // namespace lap
