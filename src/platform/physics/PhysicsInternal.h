#pragma once
// What the physics components and the world share inside the physics layer: the
// records that tie a component to its simulation objects. Only platform/physics
// includes this (it brings in Bullet).
#include <btBulletDynamicsCommon.h>

#include <limits>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/physics/MeshShape.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RayGrid.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/WheelCollider.h"

namespace lap::physics_detail {

inline btVector3 toBt(const Vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vec3 toVec(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}
inline btQuaternion toBt(const Quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quat toQuat(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}

// Collision groups: triggers see only moving bodies, static things only dynamic ones.
enum Group : int {
    kGroupStatic = 1 << 0,
    kGroupDynamic = 1 << 1,
    kGroupKinematic = 1 << 2,
    kGroupTrigger = 1 << 3,
};

// What a simulation object's user index says about its user pointer.
enum class Owner : int { Body = 1, Static = 2, Trigger = 3, StaticGroup = 4 };

struct BodyRecord;
struct StaticGroup;

enum class Role { Unassigned, InBody, Static, Trigger, Wheel };

struct ColliderRecord {
    Collider* collider = nullptr;
    uint64_t serial = 0;
    Role role = Role::Unassigned;
    BodyRecord* body = nullptr;    // owner body (body colliders, wheels, attached triggers)
    StaticGroup* group = nullptr;  // static boxes, spheres and capsules: the body they share
    int childIndex = -1;           // index in the body's compound
    bool needsBuild = true;

    // Geometry in world units (scale applied).
    Collider::Shape shape = Collider::Shape::Box;
    Vec3 halfExtents{0.5f};
    float radius = 0.5f;
    float halfHeight = 0;  // capsule: half the distance between the cap centres
    int axis = 1;
    float volume = 0;

    // Pose relative to the owner body's object frame; world pose and box for rays.
    Vec3 relPos{0.0f};
    Quat relRot = identityQuat();
    Vec3 worldPos{0.0f};
    Quat worldRot = identityQuat();
    Vec3 aabbMin{0.0f}, aabbMax{0.0f};

    std::unique_ptr<btCollisionShape> shapeObject;
    std::unique_ptr<btCollisionObject> object;  // static rigid body (mass 0) or trigger
    // Static meshes: their triangles for rays (mesh triggers test their own).
    std::vector<RayTriangle> triangles;

    uint32_t layerBit() const { return 1u << (collider->object().layer() & 31); }
};

struct WheelLink {
    WheelCollider* wheel = nullptr;
    ColliderRecord* record = nullptr;
    Vec3 relPos{0.0f};  // top of the suspension (centre included), body frame
    Quat relRot = identityQuat();
    // The wheel's heading in its own frame for the steer angle it was worked out for (the
    // rear wheels never steer, the front ones hold an angle for a while).
    float headingFor = std::numeric_limits<float>::quiet_NaN();
    Vec3 heading{0.0f, 0.0f, 1.0f};
    const Vec3& localHeading(float steerAngle) {
        if (!(headingFor == steerAngle)) {
            heading = angleAxis(steerAngle, kUp) * kForward;
            headingFor = steerAngle;
        }
        return heading;
    }
    // Within one step: the wheel's rotation and up axis before the simulation runs.
    Quat wheelRot = identityQuat();
    Vec3 up{0.0f, 1.0f, 0.0f};
};

struct BodyRecord {
    RigidBody* rb = nullptr;
    uint64_t serial = 0;
    bool kinematic = false;
    bool dirty = true;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> bt;
    std::unique_ptr<btDefaultMotionState> motion;
    std::vector<ColliderRecord*> colliders;  // compound children in order
    std::vector<WheelLink> wheels;
    std::vector<ColliderRecord*> triggers;  // trigger volumes carried by the body
    Vec3 com{0.0f};                         // centre of mass in the object frame
    Vec3 lastPos{0.0f};
    Quat lastRot = identityQuat();
    Vec3 aabbMin{0.0f}, aabbMax{0.0f};  // of all colliders, for rays
    float boundRadius = 0;              // of all colliders about the centre of mass
    uint64_t rayEpoch = ~0ull;

    Quat objectRotation() const;                            // from the simulation pose
    void objectPose(Vec3& position, Quat& rotation) const;  // both at once
};

// Static boxes, spheres and capsules near each other (a stretch of barrier) with the same
// surface share one static body: the simulation then keeps a few dozen objects instead of
// hundreds, and a car meets one compound of nearby boxes instead of each box in turn.
struct StaticGroup {
    using Key = std::tuple<int, int, float, float>;  // cell x, cell z, friction, bounciness
    Key key;
    std::vector<ColliderRecord*> members;  // by serial once built
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    bool dirty = true;
};
inline constexpr float kStaticGroupCell = 16.0f;  // m: a few barrier boxes each side

// The simulation world. Bodies here never use continuous collision, so the per-step
// prediction made for it alone is skipped (its one side effect, the hit fraction, is kept).
class World : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
    void createPredictiveContacts(btScalar timeStep) override;
};

// Lets a trigger volume see kinematic bodies too (by default two objects that are each
// static or kinematic never meet).
class Dispatcher : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
};

struct Overlap {
    uint64_t triggerSerial = 0, otherSerial = 0;
    Collider* trigger = nullptr;
    Collider* other = nullptr;
    bool operator<(const Overlap& o) const {
        return triggerSerial != o.triggerSerial ? triggerSerial < o.triggerSerial
                                                : otherSerial < o.otherSerial;
    }
    bool operator==(const Overlap& o) const {
        return triggerSerial == o.triggerSerial && otherSerial == o.otherSerial;
    }
};

// Unit tests of a ray against an axis-aligned box, with precomputed 1 / direction.
bool rayAabb(const Vec3& o, const Vec3& invD, const Vec3& mn, const Vec3& mx, float maxT);
// World box of a box, sphere or capsule record at its world pose.
void primitiveAabb(ColliderRecord& r);

}  // namespace lap::physics_detail

namespace lap {

struct PhysicsWorld::Impl {
    explicit Impl(PhysicsWorld& owner);
    ~Impl();

    PhysicsWorld& owner;
    physics_detail::MeshContactFuncs meshContacts;
    btDefaultCollisionConfiguration config;
    physics_detail::Dispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    physics_detail::World world;
    Vec3 gravity{0.0f, -9.81f, 0.0f};

    std::vector<std::unique_ptr<physics_detail::ColliderRecord>> colliders;  // registration order
    std::vector<std::unique_ptr<physics_detail::BodyRecord>> bodies;
    std::vector<physics_detail::ColliderRecord*> triggers;  // by serial
    std::map<physics_detail::StaticGroup::Key, std::unique_ptr<physics_detail::StaticGroup>>
        staticGroups;
    uint64_t nextSerial = 1;
    bool structureDirty = false;
    bool gridDirty = true;
    physics_detail::RayGrid grid;
    std::vector<physics_detail::Overlap> overlaps;  // sorted, as of the last step
    uint64_t rayEpoch = 1;
    bool meshOnBodyReported = false;

    // Structure (PhysicsBodies.cpp).
    physics_detail::BodyRecord* ownerBodyOf(Collider& c) const;
    void detach(physics_detail::ColliderRecord& r);
    void attach(physics_detail::ColliderRecord& r, physics_detail::Role role,
                physics_detail::BodyRecord* owner);
    void buildStatic(physics_detail::ColliderRecord& r);
    void joinGroup(physics_detail::ColliderRecord& r);
    void leaveGroup(physics_detail::ColliderRecord& r);
    void rebuildGroups();
    void releaseGroup(physics_detail::StaticGroup& g);
    void buildTrigger(physics_detail::ColliderRecord& r);
    void rebuildBody(physics_detail::BodyRecord& b);
    // The body's new simulation object into the world, moving at v and w.
    void addBodyObject(physics_detail::BodyRecord& b, const btTransform& xf, const Vec3& v,
                       const Vec3& w);
    void releaseBody(physics_detail::BodyRecord& b);
    void rebuildGrid();
    void refreshBodyPoses(physics_detail::BodyRecord& b);  // collider world poses for rays

    // A ray's nearest hit as the game sees it; true.
    static bool reportHit(const Vec3& origin, const Vec3& d, const physics_detail::GridHit& best,
                          RaycastHit& hit);

    // The step's stages (PhysicsWorld.cpp): the game's poses into the simulation, drag,
    // the simulation's poses back to the game, and the trigger volumes entered.
    void pushPoses();
    void applyDrag(float dt);
    void pullPoses();
    std::vector<physics_detail::Overlap> currentOverlaps();  // sorted, without repeats
    void reportTriggerEntries();

    // Wheels (WheelCollider.cpp).
    void stepWheels(physics_detail::BodyRecord& b, float dt);
    void finishWheels(physics_detail::BodyRecord& b, float dt);
};

}  // namespace lap
