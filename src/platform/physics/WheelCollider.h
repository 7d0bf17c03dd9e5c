#pragma once
// A wheel: a ray-cast suspension with a tyre, on the nearest rigid body above it. The
// wheel's object marks the top of the suspension travel (the wheel centre when fully
// compressed, plus `center`); the suspension extends along the object's down axis by
// up to `suspensionDistance`. The game writes motor torque and brake torque in N·m and
// the steer angle in degrees (positive turns right), and reads the rotation speed in
// rpm (positive rolling forward) and the wheel's world pose for the visual wheel.
//
// Wheels touch static colliders (the circuit, ramps, barriers), not other bodies.
#include <limits>

#include "platform/physics/Collider.h"

namespace lap {

namespace physics_detail {
struct WheelState {
    bool grounded = false;
    bool wasGrounded = false;
    bool locked = false;
    float extension = -1;  // suspension extension, m (-1: not yet measured)
    float previousCompression = 0;
    float angularVelocity = 0;  // rad/s, positive rolling forward
    float spinDegrees = 0;
    float load = 0;  // N, suspension force of the last step
    Vec3 contactPoint{0.0f};
    Vec3 contactNormal{0.0f, 1.0f, 0.0f};
    Vec3 forward{0.0f, 0.0f, 1.0f};  // tyre's rolling direction on the ground
    Vec3 contactOffset{0.0f};        // contact point from the centre of mass, before the step
    float forwardForce = 0, sidewaysForce = 0;
    Collider* ground = nullptr;
};
}  // namespace physics_detail

struct WheelHit {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    Vec3 forwardDir{0.0f};
    float force = 0;         // suspension load, N
    float forwardForce = 0;  // tyre force along the rolling direction, N
    float sidewaysForce = 0;
    Collider* collider = nullptr;
};

class WheelCollider : public Cloneable<WheelCollider, Collider> {
public:
    Shape shape() const override { return Shape::Wheel; }

    // Configuration.
    float radius = 0.3f;                // m
    float wheelMass = 20.0f;            // kg, for the spin of a wheel in the air
    float suspensionDistance = 0.3f;    // m of travel
    float suspensionSpring = 35000.0f;  // N/m
    float suspensionDamper = 4500.0f;   // N·s/m
    float maxSuspensionForce = 60000.0f;
    float forwardGrip = 1.1f;          // friction coefficient along the rolling direction
    float sidewaysGrip = 1.1f;         // friction coefficient across it
    float peakSlipAngle = 8.0f;        // degrees of slip at which side grip is full
    float rollingResistance = 0.012f;  // fraction of the load
    // Height above the contact point at which tyre forces act (lower roll and pitch).
    float forceAppPointDistance = 0.0f;

    // Written by the game.
    float motorTorque = 0;  // N·m, positive drives forward
    float brakeTorque = 0;  // N·m, >= 0
    float steerAngle = 0;   // degrees about the wheel's up axis, positive to the right

    // Read by the game.
    float rpm() const;
    bool isGrounded() const { return state.value.grounded; }
    // World pose of the wheel's centre and rotation (steer and spin included).
    void getWorldPose(Vec3& position, Quat& rotation) const;
    bool getGroundHit(WheelHit& hit) const;
    // Current suspension extension from the top of the travel, m.
    float extension() const;

    physics_detail::Fresh<physics_detail::WheelState> state;

private:
    struct SteerTurn {
        float angle = std::numeric_limits<float>::quiet_NaN();
        Quat turn = identityQuat();
    };
    mutable physics_detail::Fresh<SteerTurn> steerTurn;  // the turn of the last steer angle posed
};

}  // namespace lap
