#pragma once
// The physics world: one per engine, installed as a service and stepped by the engine's
// fixed step (installPhysics). Every physics step it takes the poses the game moved,
// applies drag, runs the wheels, steps the simulation once, writes the bodies' poses
// back to their transforms and reports trigger entries. Ray casts are answered from the
// current poses at any time.
#include <memory>

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsTypes.h"

namespace lap {

class Collider;
class RigidBody;
class WheelCollider;
class DebugDraw;

class PhysicsWorld : public PhysicsStepper {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    Vec3 gravity() const;
    void setGravity(const Vec3& g);
    // Whether ray casts hit trigger volumes unless a query says otherwise.
    bool queriesHitTriggers = true;

    // The nearest hit along the ray (direction need not be unit length). A ray does not
    // hit a box, sphere or capsule it starts inside; mesh triangles are hit from either
    // side, with the normal facing the ray's origin.
    bool raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                 const RayQuery& query = {});
    bool raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance) {
        RayQuery q;
        q.maxDistance = maxDistance;
        return raycast(origin, direction, hit, q);
    }

    // One physics step of dt seconds (the engine calls this after the physics hooks).
    void simulate(float dt) override;
    int64_t steps() const { return steps_; }

    // Wireframes of the colliders and the wheels' suspension rays and contacts.
    void drawDebug(DebugDraw& draw);

    // Counts, for tests and benchmarks.
    int bodyCount() const;
    int staticColliderCount() const;
    int triggerCount() const;
    int staticTriangleCount();

    // Component side: registration as components become active or inactive.
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void refreshCollider(Collider& c);
    void addBody(RigidBody& b);
    void removeBody(RigidBody& b);
    // Builds whatever changed since the last step (bodies read by the game before their
    // first step are built on the spot).
    void syncStructure();
    Engine& engine() const { return engine_; }

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    Engine& engine_;
    std::unique_ptr<Impl> impl_;
    int64_t steps_ = 0;
};

// Creates the physics world of an engine (once; later calls return the same world),
// registers it as the service PhysicsWorld and as the engine's physics stepper.
PhysicsWorld& installPhysics(Engine& engine);
// The engine's physics world, or null when none is installed.
PhysicsWorld* physicsOf(const Engine& engine);

}  // namespace lap
