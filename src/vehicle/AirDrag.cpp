/*
 * Pushes a rigid body against its motion each physics step.
 */
#include "vehicle/AirDrag.h"

#include "platform/physics/RigidBody.h"

namespace lap {

void AirDrag::fixedUpdate() {
    RigidBody* body = getComponent<RigidBody>();
    if (!body || coefficient <= 0) return;
    Vec3 v = body->velocity();
    // At 20 m/s a coefficient of 0.5 gives 200 N.
    body->addForce(-coefficient * glm::length(v) * v);
}

}  // namespace lap
