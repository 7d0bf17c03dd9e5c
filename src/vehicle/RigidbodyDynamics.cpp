/*
 * Samples the body once per physics step for the speed readout, speed-sensitive steering and
 * direction flags.
 */
#include "vehicle/RigidbodyDynamics.h"

#include "platform/core/Require.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/RigidBody.h"

namespace lap {

void RigidbodyDynamics::fixedUpdate() {
    RigidBody& rb = *require(getComponent<RigidBody>(), "RigidBody");
    speed = glm::length(rb.velocity());
    Vec3 position = rb.position();
    Vec3 moved = normalizedOrZero(position - oldPosition);
    Vec3 heading = normalizedOrZero(rb.rotation() * kForward);
    // A body that has not moved gives a zero vector, so both flags are false.
    float c = glm::dot(moved, heading);
    isMovingBackward = c < 0;
    isMovingForward = c > 0;
    oldPosition = position;
}

}  // namespace lap
