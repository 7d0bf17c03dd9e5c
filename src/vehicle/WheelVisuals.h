#pragma once
// The visual wheels, shared by the player's car and the opponents: a copy of the wheel
// shape under each wheel collider (mirrored for a right-hand wheel, x > 0), kept at the
// collider's wheel pose.
#include "platform/core/Ref.h"

namespace lap {

class Engine;
class SceneObject;
class WheelCollider;

// Puts a copy of `shape` under each wheel collider and poses it there at once.
void attachWheelVisuals(Engine& engine, const SceneObject& shape,
                        const RefList<WheelCollider>& wheels);
// Poses a wheel collider's visual wheel, its first child, at the collider's wheel pose.
void poseVisualWheel(const WheelCollider& wheel);

}  // namespace lap
