/*
 * Supplies the first circuit's speed readout and coasting brake.
 */
#include "vehicle/RearWheelDrive.h"

#include "platform/core/SceneObject.h"
#include "vehicle/RigidbodyDynamics.h"

namespace lap {

void RearWheelDrive::speedometer() {
    speedOnKmh =
        displayedSpeed(require(getComponent<RigidbodyDynamics>(), "RigidbodyDynamics")->speed, 17);
}

void RearWheelDrive::physicsStep() {
    if (!coasting(driveInput())) {
        setBrakes(0);
    } else if (speedOnKmh < 40) {
        // The limit is in readout units: 40 is about 2.35 m/s. From there up, coasting leaves the
        // brakes unchanged.
        setBrakes(20);
    }
}

}  // namespace lap
