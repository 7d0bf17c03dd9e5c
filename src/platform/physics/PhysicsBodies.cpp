// Building the simulation objects of colliders and bodies, and keeping them assigned:
// each collider to the nearest rigid body above it, or static, or a trigger volume.
#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsInternal.h"

namespace lap {

using namespace physics_detail;

namespace {

// Turns collider and body records into Bullet objects and takes them apart again. attach gives a
// record its role: a static mesh or a trigger gets its object at once, while a static primitive or
// a body's collider only marks its group or body dirty, so that rebuildGroups or rebuildBody can
// build the shared object later. detach undoes the role and must run before a record is attached
// anew. Bullet keeps raw pointers to shapes and records, so objects leave the world before their
// shapes are freed. gridDirty and rayEpoch tell the ray side that its copies of poses and
// triangles are stale.
constexpr float kPi = 3.14159265358979f;

// Mirrored transforms have negative scale; the absolute value keeps extents and radii positive.
Vec3 absScale(const Transform& t) {
    return glm::abs(t.lossyScale());
}

// Size, volume and world pose of a collider from its transform.
void fillGeometry(ColliderRecord& r) {
    Collider& c = *r.collider;
    const Transform& t = c.transform();
    Vec3 s = absScale(t);
    r.shape = c.shape();
    r.worldPos = t.transformPoint(c.center);
    r.worldRot = t.rotation();
    switch (r.shape) {
        case Collider::Shape::Box: {
            auto& b = static_cast<BoxCollider&>(c);
            r.halfExtents = glm::abs(b.size) * 0.5f * s;
            r.volume = 8.0f * r.halfExtents.x * r.halfExtents.y * r.halfExtents.z;
            break;
        }
        case Collider::Shape::Sphere: {
            auto& sp = static_cast<SphereCollider&>(c);
            // A sphere cannot be stretched, so the largest scale axis wins: radius 0.5 under scale
            // (1, 2, 3) becomes 1.5.
            r.radius = std::abs(sp.radius) * std::max({s.x, s.y, s.z});
            r.volume = 4.0f / 3.0f * kPi * r.radius * r.radius * r.radius;
            break;
        }
        case Collider::Shape::Capsule: {
            auto& cap = static_cast<CapsuleCollider&>(c);
            r.axis = std::clamp(cap.direction, 0, 2);
            // The two axes across the capsule: for axis 1 these are indices 2 and 0. The larger
            // scale sets the radius, so the cross-section stays round.
            float radial = std::max(s[(r.axis + 1) % 3], s[(r.axis + 2) % 3]);
            r.radius = std::abs(cap.radius) * radial;
            // The collider's height includes both caps. Height 2 with radius 0.5 leaves 0.5 from
            // the middle to each cap centre; a height below the diameter clamps to 0, which makes
            // a sphere.
            r.halfHeight = std::max(0.0f, std::abs(cap.height) * s[r.axis] * 0.5f - r.radius);
            r.volume = kPi * r.radius * r.radius * (2.0f * r.halfHeight) +
                       4.0f / 3.0f * kPi * r.radius * r.radius * r.radius;
            break;
        }
        default:
            // Meshes have no volume here, so they carry no weight in mass or centre-of-mass sums.
            // Their bounds and world vertices come from buildMeshData.
            r.volume = 0;
            break;
    }
}

std::unique_ptr<btCollisionShape> makePrimitiveShape(const ColliderRecord& r) {
    switch (r.shape) {
        case Collider::Shape::Box: {
            // Flat or zero-scaled boxes are thickened to 1e-3 per half extent, so that Bullet does
            // not get a degenerate shape. The record keeps the unclamped size.
            auto box = std::make_unique<btBoxShape>(toBt(glm::max(r.halfExtents, Vec3(1e-3f))));
            float minHalf = std::min({r.halfExtents.x, r.halfExtents.y, r.halfExtents.z});
            // The margin is a fifth of the thinnest half extent, held between 1e-3 and 0.04: a
            // half extent of 0.05 gives 0.01, and one of 1 gives 0.04. A fixed margin could be
            // thicker than a thin box.
            box->setMargin(std::min(0.04f, std::max(1e-3f, 0.2f * minHalf)));
            return box;
        }
        case Collider::Shape::Sphere:
            return std::make_unique<btSphereShape>(std::max(r.radius, 1e-3f));
        case Collider::Shape::Capsule: {
            // Bullet's capsule height is the distance between the cap centres, without the caps,
            // and its plain capsule class stands along Y.
            float rad = std::max(r.radius, 1e-3f), h = 2.0f * r.halfHeight;
            if (r.axis == 0) return std::make_unique<btCapsuleShapeX>(rad, h);
            if (r.axis == 2) return std::make_unique<btCapsuleShapeZ>(rad, h);
            return std::make_unique<btCapsuleShape>(rad, h);
        }
        default:
            // A mesh has no primitive shape; buildStatic and buildTrigger take null to mean that
            // no object is made.
            return nullptr;
    }
}

// World-space triangles of a mesh collider, for the simulation and for rays.
bool buildMeshData(ColliderRecord& r) {
    auto& mc = static_cast<MeshCollider&>(*r.collider);
    r.triangles.clear();
    if (!mc.mesh || mc.mesh->indices.size() < 3) return false;
    const Mesh& mesh = *mc.mesh;
    const Mat4& m = mc.transform().localToWorld();
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    vertices.reserve(mesh.positions.size() * 3);
    Vec3 mn(kInfinity), mx(-kInfinity);
    for (const Vec3& p : mesh.positions) {
        Vec3 w = Vec3(m * Vec4(p, 1.0f));
        vertices.push_back(w.x);
        vertices.push_back(w.y);
        vertices.push_back(w.z);
        mn = glm::min(mn, w);
        mx = glm::max(mx, w);
    }
    size_t triCount = mesh.indices.size() / 3;
    indices.reserve(triCount * 3);
    r.triangles.reserve(triCount);
    auto vert = [&](uint32_t i) {
        return Vec3(vertices[3 * i], vertices[3 * i + 1], vertices[3 * i + 2]);
    };
    for (size_t k = 0; k < triCount; ++k) {
        uint32_t ia = mesh.indices[3 * k], ib = mesh.indices[3 * k + 1],
                 ic = mesh.indices[3 * k + 2];
        // A triangle with an index past the vertex array is dropped from both the simulation and
        // the rays; the rest of the mesh is still built.
        if (ia >= mesh.positions.size() || ib >= mesh.positions.size() ||
            ic >= mesh.positions.size())
            continue;
        // The simulation indices are added before the degenerate test below, so the simulation
        // mesh can hold triangles that the ray list leaves out.
        indices.push_back(int(ia));
        indices.push_back(int(ib));
        indices.push_back(int(ic));
        RayTriangle tri;
        tri.a = vert(ia);
        tri.e1 = vert(ib) - tri.a;
        tri.e2 = vert(ic) - tri.a;
        Vec3 n = glm::cross(tri.e1, tri.e2);
        float len = glm::length(n);
        if (len < 1e-12f) continue;  // degenerate: nothing for a ray to hit
        tri.normal = n / len;
        // The ray triangle points back at the record, so the record must stay at its address while
        // the triangles are in use.
        tri.owner = &r;
        // The index is the triangle's number in the source mesh, not its place in r.triangles;
        // skipped triangles leave gaps.
        tri.index = int(k);
        r.triangles.push_back(tri);
    }
    if (indices.empty()) return false;
    r.aabbMin = mn;
    r.aabbMax = mx;
    r.shapeObject = std::make_unique<MeshShape>(vertices, indices);
    return true;
}

// Removes the object from the world before freeing its shape, since the world reaches the shape
// through the object. Works on a record that has no object, as with a static primitive, whose body
// belongs to its group.
void freeObject(btDiscreteDynamicsWorld& world, ColliderRecord& r) {
    if (r.object) {
        if (auto* rb = btRigidBody::upcast(r.object.get()))
            world.removeRigidBody(rb);
        else
            world.removeCollisionObject(r.object.get());
        r.object.reset();
    }
    r.shapeObject.reset();
    r.triangles.clear();
}

}  // namespace

namespace physics_detail {

// Runs Bullet's own prediction if at least one non-static body has a motion threshold set;
// otherwise does just the bookkeeping that the rest of the step relies on.
void World::createPredictiveContacts(btScalar timeStep) {
    bool continuous = false;
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        if (m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != 0) continuous = true;
    if (continuous && getDispatchInfo().m_useContinuous) {
        btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
        return;
    }
    // Contacts predicted in an earlier step must still go, even if continuous collision has since
    // been switched off.
    releasePredictiveContacts();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        m_nonStaticRigidBodies[i]->setHitFraction(1.f);
}

// Decides by the user index that buildTrigger sets. Two triggers never meet; a fixed trigger and a
// kinematic body do, where Bullet's default would refuse the pair; a fixed trigger and a static
// object do not. Pairs with a dynamic object go to the default test.
bool Dispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
    bool ta = a->getUserIndex() == int(Owner::Trigger),
         tb = b->getUserIndex() == int(Owner::Trigger);
    if (ta && tb) return false;
    if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject())
        return (ta && b->isKinematicObject()) || (tb && a->isKinematicObject());
    return btCollisionDispatcher::needsCollision(a, b);
}

// Slab test: narrows the interval from 0 to maxT by the entry and exit distances on each axis, and
// fails once it is empty. With origin 0, direction 2 (invD 0.5) and a box from 2 to 4, that axis
// leaves 1 to 2. Starting inside the box counts as a hit, because the interval begins at 0.
bool rayAabb(const Vec3& o, const Vec3& invD, const Vec3& mn, const Vec3& mx, float maxT) {
    float t0 = 0, t1 = maxT;
    for (int i = 0; i < 3; ++i) {
        float a = (mn[i] - o[i]) * invD[i], b = (mx[i] - o[i]) * invD[i];
        if (std::isnan(a) || std::isnan(b)) {  // parallel and on a face plane
            if (o[i] < mn[i] || o[i] > mx[i]) return false;
            continue;
        }
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    return true;
}

void primitiveAabb(ColliderRecord& r) {
    Vec3 e(0.0f);
    glm::mat3 R = glm::mat3_cast(r.worldRot);
    switch (r.shape) {
        case Collider::Shape::Box:
            // glm stores columns, so R[k][i] is the world component i of the box's axis k. Summing
            // absolute values gives the furthest corner: halves (1, 2, 1) turned 90 degrees about
            // z reach (2, 1, 1).
            for (int i = 0; i < 3; ++i)
                e[i] = std::abs(R[0][i]) * r.halfExtents.x + std::abs(R[1][i]) * r.halfExtents.y +
                       std::abs(R[2][i]) * r.halfExtents.z;
            break;
        case Collider::Shape::Sphere:
            e = Vec3(r.radius);
            break;
        case Collider::Shape::Capsule:
            // The column R[axis] is the capsule's direction in the world. Its segment reaches
            // halfHeight along that, and the caps add the radius on each side.
            e = glm::abs(R[r.axis]) * r.halfHeight + Vec3(r.radius);
            break;
        default:
            // A mesh keeps the box that buildMeshData took from its world vertices.
            return;
    }
    r.aabbMin = r.worldPos - e;
    r.aabbMax = r.worldPos + e;
}

// The compound is shifted to the centre of mass but not turned, so the simulation rotation is also
// the object's rotation.
Quat BodyRecord::objectRotation() const {
    return glm::normalize(toQuat(bt->getWorldTransform().getRotation()));
}

// Bullet's origin is the centre of mass, so the rotated offset is taken off again, the reverse of
// the start pose in rebuildBody. With com (0, -0.5, 0), no rotation and a simulation origin at y =
// 1, the object is at y = 1.5.
void BodyRecord::objectPose(Vec3& position, Quat& rotation) const {
    const btTransform& x = bt->getWorldTransform();
    Quat q = toQuat(x.getRotation());
    position = toVec(x.getOrigin()) - q * com;
    rotation = glm::normalize(q);
}

}  // namespace physics_detail

// The search starts at the collider's own object. A rigid body component without a record is
// passed over, and the search goes on to the parents. Null means that no registered body lies
// above.
BodyRecord* PhysicsWorld::Impl::ownerBodyOf(Collider& c) const {
    for (Transform* t = &c.transform(); t; t = t->parent()) {
        if (auto* rb = t->object().getComponent<RigidBody>())
            if (rb->record.value) return rb->record.value;
    }
    return nullptr;
}

// Undoes what attach did for the current role and leaves the record Unassigned, so a second call
// finds nothing to undo.
void PhysicsWorld::Impl::detach(ColliderRecord& r) {
    switch (r.role) {
        case Role::InBody:
            if (r.body) {
                auto& v = r.body->colliders;
                v.erase(std::remove(v.begin(), v.end(), &r), v.end());
                r.body->dirty = true;
            }
            r.shapeObject.reset();
            break;
        case Role::Static:
            // The group's body uses this record's shape, so the group must let go before
            // freeObject deletes it. Static meshes have no group.
            if (r.group) leaveGroup(r);
            freeObject(world, r);
            gridDirty = true;
            break;
        case Role::Trigger:
            freeObject(world, r);
            triggers.erase(std::remove(triggers.begin(), triggers.end(), &r), triggers.end());
            if (r.body) {
                auto& v = r.body->triggers;
                v.erase(std::remove(v.begin(), v.end(), &r), v.end());
            }
            break;
        case Role::Wheel:
            // Removing a wheel does not mark the body dirty: wheels add no shape to the compound
            // and no mass.
            if (r.body) {
                auto& v = r.body->wheels;
                v.erase(std::remove_if(v.begin(), v.end(),
                                       [&](const WheelLink& w) { return w.record == &r; }),
                        v.end());
            }
            break;
        case Role::Unassigned:
            break;
    }
    r.role = Role::Unassigned;
    r.body = nullptr;
    r.childIndex = -1;
    // Makes the collider poses cached by refreshBodyPoses stale for all bodies.
    ++rayEpoch;
}

// Expects an unassigned record, because lists that hold it from an earlier role are not cleaned
// here. The owner is set before the switch, since buildTrigger reads r.body to choose between a
// fixed and a carried trigger.
void PhysicsWorld::Impl::attach(ColliderRecord& r, Role role, BodyRecord* owner) {
    r.role = role;
    r.body = owner;
    // Cleared even if the build below yields no object, so a mesh without triangles is not retried
    // until the flag is set again.
    r.needsBuild = false;
    switch (role) {
        case Role::InBody:
            owner->colliders.push_back(&r);
            owner->dirty = true;
            break;
        case Role::Static:
            buildStatic(r);
            gridDirty = true;
            break;
        case Role::Trigger: {
            buildTrigger(r);
            // Keeps the trigger list sorted by serial, whatever order triggers are attached or
            // rebuilt in.
            auto it = std::lower_bound(
                triggers.begin(), triggers.end(), &r,
                [](ColliderRecord* a, ColliderRecord* b) { return a->serial < b->serial; });
            triggers.insert(it, &r);
            if (owner) owner->triggers.push_back(&r);
            break;
        }
        case Role::Wheel:
            if (owner) {
                WheelLink link;
                link.wheel = static_cast<WheelCollider*>(r.collider);
                link.record = &r;
                owner->wheels.push_back(link);
                // The body needs a rebuild because sortBySerial and placeAttachments give the
                // wheel its order and its pose in the body frame.
                owner->dirty = true;
            } else {
                log::warning("WheelCollider on '" + r.collider->object().name() +
                             "' has no rigid body above it");
            }
            break;
        case Role::Unassigned:
            break;
    }
    ++rayEpoch;
}

// A primitive gets its shape and box here, but its body comes later from rebuildGroups. A mesh
// gets a rigid body of its own at the identity pose, since its vertices are already in world
// space.
void PhysicsWorld::Impl::buildStatic(ColliderRecord& r) {
    fillGeometry(r);
    btTransform xf = btTransform::getIdentity();
    if (r.shape == Collider::Shape::Mesh) {
        if (!buildMeshData(r)) return;
    } else {
        r.shapeObject = makePrimitiveShape(r);
        if (!r.shapeObject) return;
        primitiveAabb(r);
        joinGroup(r);
        return;
    }
    // Mass 0 makes the body static in Bullet.
    btRigidBody::btRigidBodyConstructionInfo ci(0.0f, nullptr, r.shapeObject.get(),
                                                btVector3(0, 0, 0));
    ci.m_friction = r.collider->friction;
    ci.m_restitution = r.collider->bounciness;
    ci.m_startWorldTransform = xf;
    auto body = std::make_unique<btRigidBody>(ci);
    body->setWorldTransform(xf);
    body->setUserPointer(&r);
    body->setUserIndex(int(Owner::Static));
    // Bullet needs each side's mask to accept the other's group, so naming just the dynamic group
    // keeps static objects from pairing with triggers and kinematic bodies.
    world.addRigidBody(body.get(), kGroupStatic, kGroupDynamic);
    r.object = std::move(body);
}

void PhysicsWorld::Impl::joinGroup(ColliderRecord& r) {
    // Rounding down keeps cells equal in size across zero: with 16 m cells, x = -3 falls in cell
    // -1 and x = 20 in cell 1. Height is not part of the key. Friction and bounciness are, because
    // a body has one value of each for all its members.
    StaticGroup::Key key{int(std::floor(r.worldPos.x / kStaticGroupCell)),
                         int(std::floor(r.worldPos.z / kStaticGroupCell)), r.collider->friction,
                         r.collider->bounciness};
    auto& g = staticGroups[key];
    if (!g) {
        g = std::make_unique<StaticGroup>();
        g->key = key;
    }
    // A group already built leaves the simulation as soon as it gains a member, so its other
    // members have no body until rebuildGroups runs. That must happen before the next step.
    releaseGroup(*g);
    g->members.push_back(&r);
    g->dirty = true;
    r.group = g.get();
}

// A group left empty stays in the map, marked dirty, until rebuildGroups erases it.
void PhysicsWorld::Impl::leaveGroup(ColliderRecord& r) {
    StaticGroup& g = *r.group;
    // Out of the simulation at once: the compound must not outlive the shape it holds.
    releaseGroup(g);
    g.members.erase(std::remove(g.members.begin(), g.members.end(), &r), g.members.end());
    g.dirty = true;
    r.group = nullptr;
}

// The body goes before the compound it points to. Calling this on a group that is already released
// does nothing.
void PhysicsWorld::Impl::releaseGroup(StaticGroup& g) {
    if (g.body) world.removeRigidBody(g.body.get());
    g.body.reset();
    g.compound.reset();
}

void PhysicsWorld::Impl::rebuildGroups() {
    for (auto it = staticGroups.begin(); it != staticGroups.end();) {
        StaticGroup& g = *it->second;
        if (!g.dirty) {
            ++it;
            continue;
        }
        g.dirty = false;
        releaseGroup(g);
        if (g.members.empty()) {
            it = staticGroups.erase(it);
            continue;
        }
        // Child order follows registration, not the order in which members joined, so the same
        // colliders give the same compound.
        std::sort(
            g.members.begin(), g.members.end(),
            [](const ColliderRecord* a, const ColliderRecord* b) { return a->serial < b->serial; });
        btCollisionShape* shape;
        btTransform xf = btTransform::getIdentity();
        ColliderRecord& first = *g.members.front();
        if (g.members.size() == 1) {
            // Alone in its cell: a body of its own, as if there were no groups.
            shape = first.shapeObject.get();
            xf = btTransform(toBt(first.worldRot), toBt(first.worldPos));
        } else {
            // The true asks for a bounding tree over the children, so that a touching body is
            // tested against the nearby ones. Children are placed at world poses, which is why the
            // body itself stays at identity.
            g.compound = std::make_unique<btCompoundShape>(true, int(g.members.size()));
            for (ColliderRecord* m : g.members)
                g.compound->addChildShape(btTransform(toBt(m->worldRot), toBt(m->worldPos)),
                                          m->shapeObject.get());
            shape = g.compound.get();
        }
        btRigidBody::btRigidBodyConstructionInfo ci(0.0f, nullptr, shape, btVector3(0, 0, 0));
        // The surface comes from the key, not from the members, so a collider whose friction or
        // bounciness changes must be detached and attached again to take effect.
        ci.m_friction = std::get<2>(g.key);
        ci.m_restitution = std::get<3>(g.key);
        ci.m_startWorldTransform = xf;
        g.body = std::make_unique<btRigidBody>(ci);
        g.body->setWorldTransform(xf);
        if (g.members.size() == 1) {
            g.body->setUserPointer(&first);
            g.body->setUserIndex(int(Owner::Static));
        } else {
            // The user pointer is a group here but a record in the single case, so readers must
            // check the user index before casting.
            g.body->setUserPointer(&g);
            g.body->setUserIndex(int(Owner::StaticGroup));
        }
        world.addRigidBody(g.body.get(), kGroupStatic, kGroupDynamic);
        ++it;
    }
}

void PhysicsWorld::Impl::buildTrigger(ColliderRecord& r) {
    fillGeometry(r);
    btTransform xf = btTransform::getIdentity();
    if (r.shape == Collider::Shape::Mesh) {
        // Mesh vertices are baked in world space and cannot follow a body. The record keeps its
        // trigger role but gets no object.
        if (r.body) {
            log::error("a mesh trigger on '" + r.collider->object().name() +
                       "' cannot move with a rigid body");
            return;
        }
        if (!buildMeshData(r)) return;
    } else {
        r.shapeObject = makePrimitiveShape(r);
        if (!r.shapeObject) return;
        primitiveAabb(r);
        xf = btTransform(toBt(r.worldRot), toBt(r.worldPos));
    }
    if (r.body) {
        Vec3 bp = r.body->rb->transform().position();
        // For a unit quaternion the conjugate is the inverse, so this turns world poses into the
        // body's frame.
        Quat inv = glm::conjugate(r.body->rb->transform().rotation());
        r.relPos = inv * (r.worldPos - bp);
        r.relRot = glm::normalize(inv * r.worldRot);
    }
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(r.shapeObject.get());
    // No contact response means that overlaps are detected without pushing anything. A carried
    // trigger is kinematic because it moves with its body.
    obj->setCollisionFlags(
        btCollisionObject::CF_NO_CONTACT_RESPONSE |
        (r.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT));
    obj->setWorldTransform(xf);
    obj->setUserPointer(&r);
    obj->setUserIndex(int(Owner::Trigger));
    // A fixed trigger is marked asleep; the bodies it meets are kept awake by addBodyObject, which
    // is enough for Bullet to test the pair.
    obj->setActivationState(r.body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    world.addCollisionObject(obj.get(), kGroupTrigger, kGroupDynamic | kGroupKinematic);
    r.object = std::move(obj);
}

// Saves the velocities on the component, so that motion survives until the body is built again.
// The object leaves the world before its compound and motion state are freed.
void PhysicsWorld::Impl::releaseBody(BodyRecord& b) {
    if (b.bt) {
        b.rb->storedVelocity = toVec(b.bt->getLinearVelocity());
        b.rb->storedAngularVelocity = toVec(b.bt->getAngularVelocity());
        world.removeRigidBody(b.bt.get());
        b.bt.reset();
    }
    b.compound.reset();
    b.motion.reset();
}

namespace {

// The body's colliders, wheels in the order they were registered.
void sortBySerial(BodyRecord& b) {
    auto bySerial = [](const ColliderRecord* x, const ColliderRecord* y) {
        return x->serial < y->serial;
    };
    std::sort(b.colliders.begin(), b.colliders.end(), bySerial);
    std::sort(b.wheels.begin(), b.wheels.end(), [](const WheelLink& x, const WheelLink& y) {
        return x.record->serial < y.record->serial;
    });
}

// Each collider's pose in the body's frame; returns their total volume and sets the centre
// of mass (the one the game gave, or the volume-weighted centre of the colliders).
float placeColliders(BodyRecord& b, const Vec3& bp, const Quat& inv) {
    float totalVolume = 0;
    Vec3 weighted(0.0f);
    for (ColliderRecord* c : b.colliders) {
        fillGeometry(*c);
        c->relPos = inv * (c->worldPos - bp);
        c->relRot = glm::normalize(inv * c->worldRot);
        // Centres are weighted by volume: volumes 1 and 3 at x = 0 and x = 4 put the centre at x =
        // 3. With no volume at all and no centre given, it falls back to the object's origin.
        totalVolume += c->volume;
        weighted += c->relPos * c->volume;
    }
    RigidBody& rb = *b.rb;
    if (rb.hasCenterOfMass)
        b.com = rb.storedCenterOfMass;
    else
        b.com = totalVolume > 0 ? weighted / totalVolume : Vec3(0.0f);
    return totalVolume;
}

// The compound of the colliders about the centre of mass; returns its inertia tensor
// (uniform density).
glm::mat3 buildCompound(BodyRecord& b, float mass, float totalVolume) {
    b.compound = std::make_unique<btCompoundShape>(false, int(b.colliders.size()));
    glm::mat3 inertia(0.0f);
    for (size_t i = 0; i < b.colliders.size(); ++i) {
        ColliderRecord* c = b.colliders[i];
        c->shapeObject = makePrimitiveShape(*c);
        c->childIndex = int(i);
        // Bullet turns a body about its origin, so children are shifted to put the centre of mass
        // there.
        b.compound->addChildShape(btTransform(toBt(c->relRot), toBt(c->relPos - b.com)),
                                  c->shapeObject.get());
        // Inertia of the part about the centre of mass.
        float mi =
            totalVolume > 0 ? mass * c->volume / totalVolume : mass / float(b.colliders.size());
        btVector3 li;
        c->shapeObject->calculateLocalInertia(mi, li);
        glm::mat3 R = glm::mat3_cast(c->relRot);
        // Turns the part's own diagonal inertia into the body's axes.
        glm::mat3 local = R *
                          glm::mat3(Vec3(li.x(), 0, 0), Vec3(0, li.y(), 0), Vec3(0, 0, li.z())) *
                          glm::transpose(R);
        Vec3 d = c->relPos - b.com;
        // Parallel axis theorem: a part of mass 2 lying 3 along x adds 18 about y and z, and
        // nothing about x.
        inertia += local + mi * (glm::dot(d, d) * glm::mat3(1.0f) - glm::outerProduct(d, d));
    }
    return inertia;
}

// The radius about the centre of mass that holds every collider, for rays.
float boundingRadius(const BodyRecord& b) {
    float radius = 0;
    for (ColliderRecord* c : b.colliders) {
        // The furthest point from the collider's own centre, whatever its rotation: the half
        // diagonal of a box, or the cap tip of a capsule.
        float extent = c->shape == Collider::Shape::Box       ? glm::length(c->halfExtents)
                       : c->shape == Collider::Shape::Capsule ? c->radius + c->halfHeight
                                                              : c->radius;
        radius = std::max(radius, glm::length(c->relPos - b.com) + extent);
    }
    return radius * 1.001f + 1e-3f;  // rounding of the poses it is tested at
}

// The construction info of the body's simulation object: its mass, inertia, the mean
// surface of its colliders, and no damping or sleep (drag is applied by the world).
btRigidBody::btRigidBodyConstructionInfo bodyInfo(const BodyRecord& b, float mass,
                                                  const glm::mat3& inertia, const btTransform& xf) {
    // Bullet takes one inertia value per body axis, so the off-diagonal terms are dropped.
    Vec3 diag(inertia[0][0], inertia[1][1], inertia[2][2]);
    // Bullet reads zero inertia as impossible to turn, so a body without usable inertia gets a
    // tenth of its mass per axis: mass 10 gives 1.
    if (b.colliders.empty() || diag.x <= 0 || diag.y <= 0 || diag.z <= 0)
        diag = Vec3(0.1f * std::max(mass, 1e-4f));
    if (b.kinematic) diag = Vec3(0.0f);
    btRigidBody::btRigidBodyConstructionInfo ci(mass, b.motion.get(), b.compound.get(), toBt(diag));
    float friction = 0, bounce = 0;
    for (ColliderRecord* c : b.colliders) {
        friction += c->collider->friction;
        bounce += c->collider->bounciness;
    }
    ci.m_friction = b.colliders.empty() ? 0.6f : friction / float(b.colliders.size());
    ci.m_restitution = b.colliders.empty() ? 0.0f : bounce / float(b.colliders.size());
    ci.m_linearDamping = 0;  // drag is applied by the world, game-engine style
    ci.m_angularDamping = 0;
    ci.m_linearSleepingThreshold = 0;
    ci.m_angularSleepingThreshold = 0;
    ci.m_startWorldTransform = xf;
    return ci;
}

// Wheels and carried triggers keep their poses in the body's frame.
void placeAttachments(BodyRecord& b, const Vec3& bp, const Quat& inv) {
    // Wheels are read from their live transforms, but triggers from the world pose last stored in
    // their records.
    for (WheelLink& wl : b.wheels) {
        Transform& wt = wl.wheel->transform();
        wl.relPos = inv * (wt.transformPoint(wl.wheel->center) - bp);
        wl.relRot = glm::normalize(inv * wt.rotation());
    }
    for (ColliderRecord* tr : b.triggers) {
        tr->relPos = inv * (tr->worldPos - bp);
        tr->relRot = glm::normalize(inv * tr->worldRot);
    }
}

}  // namespace

// Builds the body afresh from the transforms. The order matters: velocities are read before the
// old object goes, sorting fixes the child order, placing sets the centre of mass, and the
// compound, radius and start pose then use it.
void PhysicsWorld::Impl::rebuildBody(BodyRecord& b) {
    RigidBody& rb = *b.rb;
    Transform& t = rb.transform();
    Vec3 bp = t.position();
    Quat bq = t.rotation();
    Quat inv = glm::conjugate(bq);

    // The stored velocities serve when there is no live object, as on the first build; otherwise
    // the simulation's current ones are carried over.
    Vec3 v = rb.storedVelocity, w = rb.storedAngularVelocity;
    if (b.bt) {
        v = toVec(b.bt->getLinearVelocity());
        w = toVec(b.bt->getAngularVelocity());
    }
    releaseBody(b);
    sortBySerial(b);
    float totalVolume = placeColliders(b, bp, inv);
    b.kinematic = rb.isKinematic;
    // Bullet treats mass 0 as immovable, so a dynamic body is kept at 1e-4 or more.
    float mass = b.kinematic ? 0.0f : std::max(rb.mass, 1e-4f);
    glm::mat3 inertia = buildCompound(b, mass, totalVolume);
    b.boundRadius = boundingRadius(b);

    btTransform xf(toBt(bq), toBt(bp + bq * b.com));
    // Bullet reads a kinematic body's pose from its motion state on each step. It must exist
    // before bodyInfo, which passes on its pointer.
    if (b.kinematic) b.motion = std::make_unique<btDefaultMotionState>(xf);
    b.bt = std::make_unique<btRigidBody>(bodyInfo(b, mass, inertia, xf));
    addBodyObject(b, xf, v, w);
    placeAttachments(b, bp, inv);
    b.lastPos = bp;
    b.lastRot = bq;
    b.dirty = false;
    // This value differs from the current epoch, so the next refreshBodyPoses call recomputes the
    // collider poses.
    b.rayEpoch = ~0ull;
    ++rayEpoch;
}

// Flags, gravity and user data are set before the body enters the world, because adding it would
// otherwise apply the world's gravity to a dynamic body that has opted out.
void PhysicsWorld::Impl::addBodyObject(BodyRecord& b, const btTransform& xf, const Vec3& v,
                                       const Vec3& w) {
    b.bt->setWorldTransform(xf);
    b.bt->setInterpolationWorldTransform(xf);
    if (b.kinematic)
        b.bt->setCollisionFlags(b.bt->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    b.bt->setActivationState(DISABLE_DEACTIVATION);
    if (!b.rb->useGravity) {
        b.bt->setFlags(b.bt->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b.bt->setGravity(btVector3(0, 0, 0));
    }
    if (!b.kinematic) {
        b.bt->setLinearVelocity(toBt(v));
        b.bt->setAngularVelocity(toBt(w));
    }
    b.bt->setUserPointer(&b);
    b.bt->setUserIndex(int(Owner::Body));
    int group = b.kinematic ? kGroupKinematic : kGroupDynamic;
    // Kinematic bodies skip static and other kinematic objects; dynamic ones meet all four groups.
    int mask = b.kinematic ? (kGroupDynamic | kGroupTrigger)
                           : (kGroupStatic | kGroupDynamic | kGroupKinematic | kGroupTrigger);
    if (b.colliders.empty()) mask = 0;  // nothing to touch, but it still moves
    world.addRigidBody(b.bt.get(), group, mask);
}

// Works at most once per epoch for each body, so many rays can share the result. Poses come from
// the simulation object, not from the transform, and a body without one is left alone.
void PhysicsWorld::Impl::refreshBodyPoses(BodyRecord& b) {
    if (b.rayEpoch == rayEpoch || !b.bt) return;
    b.rayEpoch = rayEpoch;
    Vec3 p;
    Quat q;
    b.objectPose(p, q);
    Vec3 mn(kInfinity), mx(-kInfinity);
    for (ColliderRecord* c : b.colliders) {
        c->worldPos = p + q * c->relPos;
        c->worldRot = q * c->relRot;
        // Reads the world pose written just above, so it must come after it.
        primitiveAabb(*c);
        mn = glm::min(mn, c->aabbMin);
        mx = glm::max(mx, c->aabbMax);
    }
    b.aabbMin = mn;
    b.aabbMax = mx;
}

void PhysicsWorld::Impl::rebuildGrid() {
    gridDirty = false;
    std::vector<RayTriangle> tris;
    std::vector<ColliderRecord*> prims;
    size_t n = 0;
    // Counts first so that the triangle list is allocated once.
    for (auto& c : colliders)
        if (c->role == Role::Static) n += c->triangles.size();
    tris.reserve(n);
    for (auto& c : colliders) {
        // Skips static records whose build failed. A mesh shows success by its own object and a
        // primitive by its group, since primitives have no object themselves.
        if (c->role != Role::Static || !(c->object || c->group)) continue;
        if (c->shape == Collider::Shape::Mesh)
            tris.insert(tris.end(), c->triangles.begin(), c->triangles.end());
        else
            prims.push_back(c.get());
    }
    grid.build(std::move(tris), std::move(prims));
}

}  // namespace lap
