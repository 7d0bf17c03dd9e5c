/*
 * Gives wheel colliders their drawn wheels: one function creates, mirrors and places the copies,
 * and the other moves a copy again after the collider's pose has changed.
 */
#include "vehicle/WheelVisuals.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/WheelCollider.h"

namespace lap {

void attachWheelVisuals(Engine& engine, const SceneObject& shape,
                        const RefList<WheelCollider>& wheels) {
    for (const Ref<WheelCollider>& w : wheels) {
        Transform& wt = w->transform();
        SceneObject& copy = engine.instantiate(shape);
        copy.transform().setParent(&wt, true);
        if (wt.localPosition().x > 0) {
            Vec3 s = copy.transform().localScale();
            // Negating x alone mirrors the shape: a scale of (1, 1, 1) becomes (-1, 1, 1).
            copy.transform().setLocalScale(Vec3(-s.x, s.y, s.z));
        }
        Vec3 p;
        Quat q;
        w->getWorldPose(p, q);
        copy.transform().setPositionAndRotation(p, q);
    }
}

void poseVisualWheel(const WheelCollider& wheel) {
    Vec3 p;
    Quat q;
    wheel.getWorldPose(p, q);
    // Needs a child to exist, so attachWheelVisuals has to come first.
    wheel.transform().child(0)->setPositionAndRotation(p, q);
}

}  // namespace lap
