/*
 * Each physics step brakes a stopped car or pushes a running one according to the slope under it,
 * then hands over to the shared driveTail.
 */
#include "opponents/AIWheelRearDrive02.h"

#include "platform/physics/RigidBody.h"
#include "platform/physics/WheelCollider.h"
#include "race/ScenePlayManager.h"
#include "race/Slots.h"
#include "track/RayCasts.h"

namespace lap {

void AIWheelRearDrive02::visitRefs(RefRemap& r) {
    OpponentDriver::visitRefs(r);
    r(rb);
    r(rayCasts);
}

void AIWheelRearDrive02::lowerCentreOfMass() {
    rb->setCenterOfMass({0, centerMass, 0});
    centerMassVector = rb->centerOfMass();
}

float AIWheelRearDrive02::pushFor(int carNumber, bool playerAhead) {
    static const float table[4][2] = {
        {88000, 93000}, {87500, 91000}, {81300, 83300}, {81600, 83600}};
    // Rows are opponents 1 to 4, so the caller must check the number first, as fixedUpdate does.
    return table[carNumber - 1][playerAhead ? 1 : 0];
}

void AIWheelRearDrive02::fixedUpdate() {
    ScenePlayManager& spm = standingsOf(*this);
    // Stays null for a number outside 1 to 4, and driveTail then leaves the engine sound alone.
    const bool* stop = nullptr;
    if (carNumber >= 1 && carNumber <= 4) {
        SlotFields slot = slotFields(spm, carNumber + 1);  // opponent n races in slot n + 1
        stop = slot.stopCar;
        if (*stop) {
            brakeFirstFour(20000, 20000);
        } else {
            brakeFirstFour(0, 0);
            RayCasts& probe = *rayCasts;
            // The first true flag wins: a PARACHUTE of 93000 gives 93000 * 0.91 = 84630 uphill,
            // and with no flag set there is no push.
            float factor = probe.onSlopeUp     ? 0.91f
                           : probe.onSlopeDown ? 0.21f
                           : probe.onFlat      ? 0.6f
                                               : 0.0f;
            if (factor > 0 && !spm.heldForStart()) rb->addRelativeForce({0, 0, PARACHUTE * factor});
        }
        // Chosen after the push above, so a change of lead is felt from the next step.
        PARACHUTE = pushFor(carNumber, *slot.aheadOf);
    }
    driveTail(spm, stop, sensibilityCheckP);
}

}  // namespace lap
