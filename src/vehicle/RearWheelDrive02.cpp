/*
 * Supplies the second circuit's readout, centre of mass and physics step. The ground probe picks
 * the push first, then the drive input decides whether it is applied and what the brakes do.
 */
#include "vehicle/RearWheelDrive02.h"

#include "platform/core/SceneObject.h"
#include "race/ScenePlayManager.h"
#include "vehicle/RigidbodyDynamics.h"

namespace lap {

void RearWheelDrive02::speedometer() {
    speedOnKmh =
        displayedSpeed(require(getComponent<RigidbodyDynamics>(), "RigidbodyDynamics")->speed, 15);
}

void RearWheelDrive02::firstActivationExtra() {
    // Only the height is set; the value is read back from the body for centerMassVector.
    rb->setCenterOfMass(Vec3(0, centerMass, 0));
    centerMassVector = rb->centerOfMass();
}

void RearWheelDrive02::physicsStep() {
    RayCasts& probe = *rayCasts;
    float push;
    if (probe.onSlopeUp)
        push = PARACHUTE;
    else if (probe.onSlopeDown || probe.onFlat)
        push = PARACHUTE * 0.5f;
    else
        return;  // no ground seen yet: no push and no brake change
    DriveInput drive = driveInput();
    // Tested before coasting, so a forward press releases the brakes even when another driver's
    // input cancels the throttle.
    if (drive.forward) {
        if (!standingsOf(*this).heldForStart())
            rb->addRelativeForce(Vec3(0, 0, push), ForceMode::Force);
        setBrakes(0);
    } else if (coasting(drive)) {
        setBrakes(20);
    } else {
        setBrakes(0);
    }
}

void RearWheelDrive02::visitRefs(RefRemap& remap) {
    PlayerCarController::visitRefs(remap);
    remap(rb);
    remap(rayCasts);
}

}  // namespace lap
