#pragma once
// Placed on an opponents' path root so the racing line can be seen: the debug view draws
// the closed loop through its nodes and a small sphere on each. No effect on the race.
#include <vector>

#include "platform/core/SceneObject.h"

namespace lap {

class PathCar : public Cloneable<PathCar> {
public:
    Color lineColor{0, 0, 0, 0};
    std::vector<Ref<Transform>> nodes;

    void onDrawDebug(DebugDraw& draw) override;
};

}  // namespace lap
