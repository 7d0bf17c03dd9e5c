#pragma once
// Air resistance of a car body: a force against its velocity growing with the square of
// the speed, added every physics step to the rigid body on the same object. With it a
// large constant push settles at a racing speed instead of running away.
#include "platform/core/SceneObject.h"

namespace lap {

class AirDrag : public Cloneable<AirDrag> {
public:
    float coefficient = 0;  // N per (m/s)^2

    void fixedUpdate() override;
};

}  // namespace lap
