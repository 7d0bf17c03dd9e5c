#include "opponents/AIWheelRearDrive.h"

#include "platform/physics/RigidBody.h"
#include "platform/physics/WheelCollider.h"
#include "race/ScenePlayManager.h"

namespace lap {

void AIWheelRearDrive::fixedUpdate() {
    RigidBody* body = require(getComponent<RigidBody>(), "rigid body of the car");
    body->addRelativeForce({0, 0, extraForce});
    ScenePlayManager& spm = standingsOf(*this);
    bool ahead = carNumber == 1 ? spm.aheadOfCar02 : spm.aheadOfCar03;
    const bool& stop = carNumber == 1 ? spm.stopCar02 : spm.stopCar03;
    extraForce = ahead ? 6000.0f : 0.0f;
    if (stop)
        brakeFirstFour(12000, 50000);
    else
        brakeFirstFour(0, 0);
    driveTail(spm, &stop, 4.5f);
}

}  // namespace lap
