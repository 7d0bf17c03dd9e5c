#pragma once
// Keeps its object level with a car along the world's x and/or z axis (its own height
// and, for an axis not followed, its own position stay).
#include "platform/core/SceneObject.h"

namespace lap {

class CarTracker : public Cloneable<CarTracker> {
public:
    Ref<Transform> car;
    bool horizontal = false;  // follow the car's world x
    bool vertical = false;    // follow the car's world z

    void update() override;
    void visitRefs(RefRemap& remap) override { remap(car); }
};

}  // namespace lap
