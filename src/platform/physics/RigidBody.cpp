/*
 * Connects a scene object's rigid body to its Bullet counterpart. Enabling registers the component
 * with the physics world, and disabling or destroying it takes it out again. Calls that need the
 * simulated body go through built(), which brings a stale record up to date first. When that
 * yields nothing, velocity reads fall back on the stored values and forces are dropped. Bullet
 * places a body at its centre of mass while the transform holds the object's origin, so pose
 * changes convert between the two.
 */
#include "platform/physics/RigidBody.h"

#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsInternal.h"

namespace lap {

using namespace physics_detail;

RigidBody::~RigidBody() {
    if (world.value) world.value->removeBody(*this);
}

void RigidBody::onEnable() {
    if (PhysicsWorld* w = physicsOf(engine())) w->addBody(*this);
    // Moved in physics steps: drawn between its last two poses.
    if (!isKinematic) object().setInterpolated(true);
}

void RigidBody::onDisable() {
    if (world.value) world.value->removeBody(*this);
    object().setInterpolated(false);
}

// Returns null outside a world, and also when syncing still leaves the record without a simulation
// body, so callers must check the result. A getter may therefore trigger a structure sync, despite
// being const.
BodyRecord* RigidBody::built() const {
    if (!world.value || !record.value) return nullptr;
    if (!record.value->bt || record.value->dirty) world.value->syncStructure();
    return record.value->bt ? record.value : nullptr;
}

Vec3 RigidBody::velocity() const {
    BodyRecord* b = built();
    return b ? toVec(b->bt->getLinearVelocity()) : storedVelocity;
}

void RigidBody::setVelocity(const Vec3& v) {
    // Stored before the body is looked up, so a velocity set while outside a world is still what
    // velocity() returns there.
    storedVelocity = v;
    if (BodyRecord* b = built(); b && !b->kinematic) b->bt->setLinearVelocity(toBt(v));
}

Vec3 RigidBody::angularVelocity() const {
    BodyRecord* b = built();
    return b ? toVec(b->bt->getAngularVelocity()) : storedAngularVelocity;
}

void RigidBody::setAngularVelocity(const Vec3& w) {
    storedAngularVelocity = w;
    if (BodyRecord* b = built(); b && !b->kinematic) b->bt->setAngularVelocity(toBt(w));
}

Vec3 RigidBody::pointVelocity(const Vec3& p) const {
    BodyRecord* b = built();
    if (!b)
        return storedVelocity + glm::cross(storedAngularVelocity,
                                           p - transform().transformPoint(storedCenterOfMass));
    Vec3 com = toVec(b->bt->getWorldTransform().getOrigin());
    // Linear velocity plus spin times lever arm from the centre of mass: moving at (10, 0, 0) and
    // spinning at (0, 2, 0), a point offset by (0, 0, 1) moves at (12, 0, 0).
    return toVec(b->bt->getLinearVelocity()) +
           glm::cross(toVec(b->bt->getAngularVelocity()), p - com);
}

Vec3 RigidBody::centerOfMass() const {
    if (hasCenterOfMass) return storedCenterOfMass;
    BodyRecord* b = built();
    return b ? b->com : Vec3(0.0f);
}

void RigidBody::setCenterOfMass(const Vec3& local) {
    hasCenterOfMass = true;
    storedCenterOfMass = local;
    if (record.value && world.value) {
        // Both flags are set before built(), which sees the dirty record and syncs at once, so the
        // new centre applies from this call on.
        record.value->dirty = true;
        world.value->impl().structureDirty = true;
        built();
    }
}

void RigidBody::resetCenterOfMass() {
    hasCenterOfMass = false;
    if (record.value && world.value) {
        record.value->dirty = true;
        world.value->impl().structureDirty = true;
        built();
    }
}

Vec3 RigidBody::worldCenterOfMass() const {
    BodyRecord* b = built();
    if (b) return toVec(b->bt->getWorldTransform().getOrigin());
    return transform().position() + transform().rotation() * centerOfMass();
}

Vec3 RigidBody::position() const {
    return transform().position();
}
Quat RigidBody::rotation() const {
    return transform().rotation();
}

namespace {
void teleport(PhysicsWorld& w, BodyRecord& b, const Transform& t) {
    Vec3 p = t.position();
    Quat q = t.rotation();
    // With the object at height 1 and a centre of mass 0.3 below its origin, the unrotated body's
    // origin goes to 0.7.
    btTransform xf(toBt(q), toBt(p + q * b.com));
    if (b.kinematic) {
        b.motion->setWorldTransform(xf);
    } else {
        b.bt->setWorldTransform(xf);
        b.bt->setInterpolationWorldTransform(xf);
        // The last pose is overwritten too, so it doesn't keep the place the body left.
        b.lastPos = p;
        b.lastRot = q;
    }
    // The bounding box is refreshed now, because collision queries would otherwise use the old one
    // until it is next updated.
    w.impl().world.updateSingleAabb(b.bt.get());
    ++w.impl().rayEpoch;
}
}  // namespace

void RigidBody::setPosition(const Vec3& p) {
    // The transform must change first, since teleport() reads the new pose from it.
    transform().setPosition(p);
    if (BodyRecord* b = built()) teleport(*world.value, *b, transform());
}

void RigidBody::setRotation(const Quat& q) {
    transform().setRotation(q);
    // The turn is about the object's origin, so an offset centre of mass swings to a new place.
    if (BodyRecord* b = built()) teleport(*world.value, *b, transform());
}

void RigidBody::addForce(const Vec3& f, ForceMode mode) {
    BodyRecord* b = built();
    if (!b || b->kinematic) return;
    btRigidBody& bt = *b->bt;
    switch (mode) {
        case ForceMode::Force:
            bt.applyCentralForce(toBt(f));
            break;
        case ForceMode::Acceleration:
            // Dividing by the inverse mass multiplies by the mass: 3 m/s² on 1000 kg becomes 3 /
            // 0.001 = 3000 N.
            bt.applyCentralForce(toBt(f) / bt.getInvMass());
            break;
        case ForceMode::Impulse:
            bt.applyCentralImpulse(toBt(f));
            break;
        case ForceMode::VelocityChange:
            bt.setLinearVelocity(bt.getLinearVelocity() + toBt(f));
            break;
    }
}

void RigidBody::addRelativeForce(const Vec3& f, ForceMode mode) {
    BodyRecord* b = built();
    if (!b) return;
    // Kinematic bodies need no check here, as addForce() turns them away.
    addForce(b->objectRotation() * f, mode);
}

void RigidBody::addForceAtPosition(const Vec3& f, const Vec3& p, ForceMode mode) {
    BodyRecord* b = built();
    if (!b || b->kinematic) return;
    btRigidBody& bt = *b->bt;
    // Bullet expects the lever arm from the centre of mass in world axes, not the world point
    // itself.
    btVector3 rel = toBt(p) - bt.getWorldTransform().getOrigin();
    switch (mode) {
        case ForceMode::Force:
            bt.applyForce(toBt(f), rel);
            break;
        case ForceMode::Acceleration:
            bt.applyForce(toBt(f) / bt.getInvMass(), rel);
            break;
        case ForceMode::Impulse:
            bt.applyImpulse(toBt(f), rel);
            break;
        case ForceMode::VelocityChange:
            // Scaled by mass, this changes the linear velocity by f, and also the spin when the
            // line of force misses the centre of mass.
            bt.applyImpulse(toBt(f) / bt.getInvMass(), rel);
            break;
    }
}

void RigidBody::addTorque(const Vec3& torque, ForceMode mode) {
    BodyRecord* b = built();
    if (!b || b->kinematic) return;
    btRigidBody& bt = *b->bt;
    btVector3 t = toBt(torque);
    switch (mode) {
        case ForceMode::Force:
            bt.applyTorque(t);
            break;
        case ForceMode::Acceleration:
            // Inverting the world inverse inertia gives the inertia tensor, so the torque produces
            // the requested angular acceleration whatever the body's shape.
            bt.applyTorque(bt.getInvInertiaTensorWorld().inverse() * t);
            break;
        case ForceMode::Impulse:
            bt.applyTorqueImpulse(t);
            break;
        case ForceMode::VelocityChange:
            bt.setAngularVelocity(bt.getAngularVelocity() + t);
            break;
    }
}

void RigidBody::addRelativeTorque(const Vec3& torque, ForceMode mode) {
    BodyRecord* b = built();
    if (!b) return;
    addTorque(b->objectRotation() * torque, mode);
}

}  // namespace lap
