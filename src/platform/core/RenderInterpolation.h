#pragma once
// Smooth drawing of the objects that move in physics steps. Each one keeps its pose before
// and after the last step; for drawing it is put between the two by how far the frame has
// gone toward the next step (so it is shown one step behind), and put back afterwards. An
// object moved outside the steps (placed, teleported) is drawn where it is. The engine
// records the poses around every step and places the objects in Engine::beginRender.
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace lap {

class SceneObject;

class RenderInterpolation {
public:
    void add(SceneObject& o);
    // The object is no longer followed; its entry goes at the next compact().
    void remove(SceneObject& o);
    void compact();

    // Around each physics step.
    void beforeStep();
    void afterStep();

    // Drawing: places every followed object at `alpha` (0..1) between its two poses,
    // keeping what it moved so endDrawing() can put it back.
    void beginDrawing(float alpha);
    // Another object about to be moved for drawing only (by a component's onPreRender).
    void keep(SceneObject& o);
    // Everything moved since beginDrawing goes back, in reverse order.
    void endDrawing();

private:
    struct Pose {
        Vec3 position{0.0f};
        Quat rotation = identityQuat();
    };
    struct Followed {
        Ref<SceneObject> object;
        Pose previous, current;
        int steps = 0;  // physics steps recorded (two are needed to interpolate)
    };
    struct SavedPose {
        Ref<SceneObject> object;
        Vec3 localPosition;
        Quat localRotation;
    };
    std::vector<Followed> followed_;
    std::vector<SavedPose> saved_;
};

}  // namespace lap
