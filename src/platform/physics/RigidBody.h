#pragma once
// A rigid body: mass, drag, centre of mass, velocity, forces. Its colliders are the
// colliders on its object and below it (down to the next rigid body). Dynamic bodies
// move by the simulation and write their pose to the object's transform after every
// physics step; kinematic bodies follow their transform and push dynamic ones.
//
// Drag works like a game engine's: every step the velocity is divided by 1 + drag · dt,
// so a constant force F settles at a top speed of about F / (mass · drag).
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsTypes.h"

namespace lap {

namespace physics_detail {
struct BodyRecord;
}

class RigidBody : public Cloneable<RigidBody> {
public:
    RigidBody() = default;
    RigidBody(const RigidBody& o) = default;
    ~RigidBody() override;

    float mass = 1.0f;          // kg
    float drag = 0.0f;          // linear, per second
    float angularDrag = 0.05f;  // per second
    bool useGravity = true;
    bool isKinematic = false;

    // Linear velocity (m/s, world) and angular velocity (rad/s, world).
    Vec3 velocity() const;
    void setVelocity(const Vec3& v);
    Vec3 angularVelocity() const;
    void setAngularVelocity(const Vec3& w);
    // Velocity of a point fixed to the body, given in world coordinates.
    Vec3 pointVelocity(const Vec3& worldPoint) const;

    // Centre of mass in the body's own frame (relative to its object's origin). Until
    // set it is the volume-weighted centre of the body's colliders.
    Vec3 centerOfMass() const;
    void setCenterOfMass(const Vec3& local);
    void resetCenterOfMass();
    Vec3 worldCenterOfMass() const;

    // World pose of the body (its object's position and rotation). Setting it moves the
    // body there at once (a teleport), keeping its velocity.
    Vec3 position() const;
    Quat rotation() const;
    void setPosition(const Vec3& p);
    void setRotation(const Quat& q);

    // Forces. "Relative" ones are given in the body's own frame.
    void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void addRelativeForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(const Vec3& force, const Vec3& worldPoint,
                            ForceMode mode = ForceMode::Force);
    void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    void addRelativeTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);

    void onEnable() override;
    void onDisable() override;

    // Physics side.
    physics_detail::Fresh<physics_detail::BodyRecord*> record;
    physics_detail::Fresh<PhysicsWorld*> world;
    // Kept here while the body is not in a world (inactive, or no physics installed).
    Vec3 storedVelocity{0.0f};
    Vec3 storedAngularVelocity{0.0f};
    bool hasCenterOfMass = false;
    Vec3 storedCenterOfMass{0.0f};

private:
    physics_detail::BodyRecord* built() const;
};

}  // namespace lap
