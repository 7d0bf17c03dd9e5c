#pragma once
// Plain types of the physics interface: layers, force modes, ray queries and their hits.
// Game code sees these and the components (RigidBody, colliders, WheelCollider), never
// the simulation library behind them.
#include <cstdint>
#include <limits>

#include "platform/core/Math.h"

namespace lap {

class Collider;
class RigidBody;

// Layer of a scene object (SceneObject::layer) as the ray casts see it. Objects on the
// ignore-ray-cast layer are left out of the default layer set.
inline constexpr int kDefaultLayer = 0;
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr uint32_t kAllLayers = 0xffffffffu;
inline constexpr uint32_t kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);

// A ray "without length limit" stops at this distance: far beyond any circuit, close
// enough that hit distances keep sub-millimetre precision.
inline constexpr float kUnlimitedRayLength = 20000.0f;
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

// How a force or torque is applied: a continuous force integrated over the step (mass
// dependent), an acceleration (mass independent), an instant impulse, or an instant
// change of velocity.
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Whether a query hits trigger volumes: as the world's setting says, never, or always.
enum class TriggerQuery { UseGlobal, Ignore, Collide };

struct RayQuery {
    float maxDistance = kInfinity;
    uint32_t layerMask = kDefaultRaycastLayers;
    TriggerQuery triggers = TriggerQuery::UseGlobal;
    // Colliders of this body are not hit (a car's own rays).
    const RigidBody* ignoreBody = nullptr;
    // Only colliders without a rigid body (the circuit, barriers, static boxes).
    bool staticOnly = false;
};

struct RaycastHit {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};  // unit; faces the ray's origin
    float distance = 0;
    Collider* collider = nullptr;
    int triangleIndex = -1;  // for mesh colliders, the triangle hit
    RigidBody* rigidbody() const;
};

}  // namespace lap
