#pragma once
// Publishes the car body's speed every physics step, and whether it moved forward or
// backward relative to its own heading since the last step (from the change of
// position, not from the velocity).
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace lap {

class RigidbodyDynamics : public Cloneable<RigidbodyDynamics> {
public:
    float speed = 0;  // m/s, magnitude of the body's velocity
    bool isMovingForward = false;
    bool isMovingBackward = false;
    Vec3 oldPosition{0.0f};  // the body's position at the end of the previous physics step

    void fixedUpdate() override;
};

}  // namespace lap
