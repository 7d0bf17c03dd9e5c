/*
 * Couples a Bullet simulation to the engine's scene objects and answers ray casts against the same
 * colliders. Components register records here, and registration just marks the structure dirty;
 * syncStructure later sorts the colliders into wheels, triggers, body parts and static ones and
 * rebuilds what changed. A step pushes moved transforms into the simulation, applies drag and
 * wheel forces, advances once, pulls poses back and then reports new trigger overlaps. Ray casts
 * sync the structure too, then search the static grid, the bodies and the triggers in turn, each
 * stage looking no farther than the nearest hit so far.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "platform/core/DebugDraw.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsInternal.h"

namespace lap {

using namespace physics_detail;

RigidBody* RaycastHit::rigidbody() const {
    // A hit that no cast has filled in has no collider and gives null.
    return collider ? collider->attachedRigidbody() : nullptr;
}

// The dispatcher is constructed from config, and the world from the dispatcher, broadphase, solver
// and config, so these members have to be declared in that order of dependence.
PhysicsWorld::Impl::Impl(PhysicsWorld& o)
    : owner(o),
      config(meshAwareConstructionInfo()),
      dispatcher(&config),
      world(&dispatcher, &broadphase, &solver, &config) {
    registerMeshContacts(dispatcher, meshContacts);
    world.setGravity(toBt(gravity));
    // Static objects never move by themselves: their boxes are updated when we move them.
    world.setForceUpdateAllAabbs(false);
    // A moving body's box in the broadphase reaches a quarter of its size ahead, so a car at
    // racing speed updates it every few steps instead of every step (each update walks the
    // tree of static objects).
    broadphase.m_prediction = 0.5f;
}

// Everything leaves the simulation before its memory goes: groups, then bodies, then colliders
// that still own an object. The components may outlive the world, so their back pointers are
// cleared; a null record is also what addCollider and addBody read as "not registered".
PhysicsWorld::Impl::~Impl() {
    for (auto& [key, g] : staticGroups) releaseGroup(*g);
    for (auto& b : bodies) {
        releaseBody(*b);
        b->rb->record.value = nullptr;
        b->rb->world.value = nullptr;
    }
    for (auto& c : colliders) {
        if (c->object) {
            // upcast gives null for a plain collision object, which decides how the object is
            // taken out. It must leave the world before the reset below frees it, since Bullet
            // holds raw pointers to its objects.
            if (auto* rb = btRigidBody::upcast(c->object.get()))
                world.removeRigidBody(rb);
            else
                world.removeCollisionObject(c->object.get());
            c->object.reset();
        }
        c->collider->record.value = nullptr;
        c->collider->world.value = nullptr;
    }
}

PhysicsWorld::PhysicsWorld(Engine& engine)
    : engine_(engine), impl_(std::make_unique<Impl>(*this)) {}
PhysicsWorld::~PhysicsWorld() = default;

Vec3 PhysicsWorld::gravity() const {
    return impl_->gravity;
}
// Bullet bodies each keep a gravity of their own, so the new value is also handed to those already
// built, sleeping ones included. Bodies flagged BT_DISABLE_WORLD_GRAVITY keep theirs.
void PhysicsWorld::setGravity(const Vec3& g) {
    impl_->gravity = g;
    impl_->world.setGravity(toBt(g));
    for (auto& b : impl_->bodies)
        if (b->bt && !(b->bt->getFlags() & BT_DISABLE_WORLD_GRAVITY)) b->bt->setGravity(toBt(g));
}

int PhysicsWorld::bodyCount() const {
    return int(impl_->bodies.size());
}
int PhysicsWorld::staticColliderCount() const {
    return int(std::count_if(impl_->colliders.begin(), impl_->colliders.end(),
                             [](auto& c) { return c->role == Role::Static; }));
}
int PhysicsWorld::triggerCount() const {
    return int(impl_->triggers.size());
}
// Not const, because it first brings the structure and the grid up to date; the count is therefore
// right even before the first step.
int PhysicsWorld::staticTriangleCount() {
    syncStructure();
    if (impl_->gridDirty) impl_->rebuildGrid();
    return int(impl_->grid.triangleCount());
}

// ---------------------------------------------------------------- registration

void PhysicsWorld::addCollider(Collider& c) {
    // The record pointer marks a registered collider, so adding it twice changes nothing.
    if (c.record.value) return;
    auto rec = std::make_unique<ColliderRecord>();
    rec->collider = &c;
    // Colliders and bodies draw from one counter, and a component that is removed and added again
    // gets a new number. reportTriggerEntries relies on this to tell an old registration from a
    // new one.
    rec->serial = impl_->nextSerial++;
    c.record.value = rec.get();
    c.world.value = this;
    // The vector holds owning pointers, so the raw pointer stored in the component stays valid
    // while the vector grows.
    impl_->colliders.push_back(std::move(rec));
    impl_->structureDirty = true;
}

void PhysicsWorld::removeCollider(Collider& c) {
    ColliderRecord* rec = c.record.value;
    if (!rec) return;
    // Detached while the record still knows its role and body; the record itself is freed further
    // down.
    impl_->detach(*rec);
    auto& ov = impl_->overlaps;
    // Forgetting the pairs keeps dead pointers out of the next comparison. It also means that a
    // collider put back inside the same trigger counts as a fresh entry.
    ov.erase(std::remove_if(ov.begin(), ov.end(),
                            [&](const Overlap& o) { return o.trigger == &c || o.other == &c; }),
             ov.end());
    auto& v = impl_->colliders;
    v.erase(std::remove_if(v.begin(), v.end(), [&](auto& p) { return p.get() == rec; }), v.end());
    c.record.value = nullptr;
    c.world.value = nullptr;
    impl_->structureDirty = true;
}

// Forces a rebuild at the next sync even if role and body stay the same. Several calls before that
// sync cost one rebuild; an unregistered collider is ignored.
void PhysicsWorld::refreshCollider(Collider& c) {
    if (!c.record.value) return;
    c.record.value->needsBuild = true;
    impl_->structureDirty = true;
}

void PhysicsWorld::addBody(RigidBody& b) {
    if (b.record.value) return;
    auto rec = std::make_unique<BodyRecord>();
    rec->rb = &b;
    rec->serial = impl_->nextSerial++;
    b.record.value = rec.get();
    b.world.value = this;
    impl_->bodies.push_back(std::move(rec));
    impl_->structureDirty = true;
}

void PhysicsWorld::removeBody(RigidBody& b) {
    BodyRecord* rec = b.record.value;
    if (!rec) return;
    Impl& m = *impl_;
    m.releaseBody(*rec);
    // Its colliders are assigned afresh at the next step (static, or to a body above).
    for (ColliderRecord* c : rec->colliders) {
        // Resetting role and body makes the next syncStructure see a difference and place the
        // collider anew, while the record and its serial survive.
        c->role = Role::Unassigned;
        c->body = nullptr;
        c->needsBuild = true;
        c->shapeObject.reset();
    }
    for (WheelLink& w : rec->wheels) {
        w.record->role = Role::Unassigned;
        w.record->body = nullptr;
        w.record->needsBuild = true;
    }
    for (ColliderRecord* t : rec->triggers) {
        t->body = nullptr;  // detach() then frees it without touching the dying body
        m.detach(*t);
        t->needsBuild = true;
    }
    auto& v = m.bodies;
    v.erase(std::remove_if(v.begin(), v.end(), [&](auto& p) { return p.get() == rec; }), v.end());
    b.record.value = nullptr;
    b.world.value = nullptr;
    m.structureDirty = true;
    ++m.rayEpoch;
}

// Works in three passes: each collider finds its place, then dirty bodies are rebuilt, then the
// static groups. A body is thus rebuilt at most once per call, after its colliders have settled,
// however many of them changed.
void PhysicsWorld::syncStructure() {
    Impl& m = *impl_;
    if (!m.structureDirty) return;
    // Cleared before the work, so a change flagged during it is picked up by the next call rather
    // than lost.
    m.structureDirty = false;
    for (auto& up : m.colliders) {
        ColliderRecord& r = *up;
        Collider& c = *r.collider;
        BodyRecord* body = m.ownerBodyOf(c);
        Role want;
        // The order of the cases matters. A wheel stays a wheel even if isTrigger is set, and a
        // trigger under a body stays a trigger, carried along by pullPoses, instead of becoming
        // part of the body's solid shape.
        if (c.shape() == Collider::Shape::Wheel)
            want = Role::Wheel;
        else if (c.isTrigger)
            want = Role::Trigger;
        else if (body)
            want = Role::InBody;
        else
            want = Role::Static;
        if (want == Role::InBody && c.shape() == Collider::Shape::Mesh) {
            // Logged once per world, not once per collider. The mesh is left unassigned and so is
            // not attached.
            if (!m.meshOnBodyReported)
                log::error("MeshCollider on '" + c.object().name() +
                           "' is under a rigid body: ignored");
            m.meshOnBodyReported = true;
            want = Role::Unassigned;
        }
        // A collider whose role and body are unchanged keeps its place, so one new object does not
        // rebuild the whole scene.
        if (!r.needsBuild && r.role == want && r.body == body) continue;
        m.detach(r);
        if (want != Role::Unassigned) m.attach(r, want, body);
        r.needsBuild = false;
    }
    for (auto& b : m.bodies)
        if (b->dirty) m.rebuildBody(*b);
    m.rebuildGroups();
}

// ---------------------------------------------------------------- ray casts

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                           const RayQuery& q) {
    Impl& m = *impl_;
    syncStructure();
    if (m.gridDirty) m.rebuildGrid();
    float len = glm::length(direction);
    // Written as a negated comparison so that a NaN direction is turned away along with a zero
    // one.
    if (!(len > 1e-12f)) return false;
    Vec3 d = direction / len;
    // The default infinite distance becomes 20000 here. A negative or NaN distance fails the next
    // test, while 0 is allowed.
    float maxT = std::min(q.maxDistance, kUnlimitedRayLength);
    if (!(maxT >= 0)) return false;

    GridHit best;
    best.t = maxT;
    // The nearest hit so far: each test below looks only nearer than best.t.
    bool found = m.grid.cast(origin, d, maxT, q.layerMask, best);
    bool triggers = q.triggers == TriggerQuery::Collide ||
                    (q.triggers == TriggerQuery::UseGlobal && queriesHitTriggers);
    // With static colliders alone wanted and no triggers, the grid has already given the full
    // answer.
    if (q.staticOnly && !triggers) return found && m.reportHit(origin, d, best, hit);
    // Computed once for the box tests of all bodies and triggers. A zero component of d becomes an
    // infinity here.
    Vec3 invD(1.0f / d.x, 1.0f / d.y, 1.0f / d.z);
    float t;
    Vec3 n;

    if (!q.staticOnly) {
        for (auto& bp : m.bodies) {
            BodyRecord& b = *bp;
            if (!b.bt || b.rb == q.ignoreBody || b.colliders.empty()) continue;
            // A body whose bounding sphere the ray passes by needs no collider poses.
            Vec3 centre = toVec(b.bt->getWorldTransform().getOrigin());
            // Takes the point of the remaining ray nearest to the centre. With the origin at 0, d
            // along +x, best.t 50 and a centre at (80, 3, 0), along is 50 and off is (-30, -3, 0);
            // its square, 909, exceeds 4 for a radius of 2, so the body is skipped. The sphere
            // sits on the Bullet transform's origin, so boundRadius has to reach the farthest
            // collider from there.
            float along = std::clamp(glm::dot(centre - origin, d), 0.0f, best.t);
            Vec3 off = origin + d * along - centre;
            if (glm::dot(off, off) > b.boundRadius * b.boundRadius) continue;
            m.refreshBodyPoses(b);
            if (!rayAabb(origin, invD, b.aabbMin, b.aabbMax, best.t)) continue;
            for (ColliderRecord* c : b.colliders) {
                if (!(c->layerBit() & q.layerMask)) continue;
                if (rayPrimitive(*c, origin, d, best.t, t, n)) {
                    best = {t, n, c, -1};
                    found = true;
                }
            }
        }
    }
    if (triggers) {
        // The box around the ray up to the nearest hit so far: most volumes are far off it.
        Vec3 end = origin + d * best.t;
        Vec3 segMin = glm::min(origin, end), segMax = glm::max(origin, end);
        for (ColliderRecord* c : m.triggers) {
            if (c->aabbMin.x > segMax.x || c->aabbMax.x < segMin.x || c->aabbMin.y > segMax.y ||
                c->aabbMax.y < segMin.y || c->aabbMin.z > segMax.z || c->aabbMax.z < segMin.z)
                continue;
            if (!c->object || !(c->layerBit() & q.layerMask)) continue;
            // Triggers carried by the ignored body are passed over, and with staticOnly so are
            // those carried by other bodies; triggers without a body still count.
            if (c->body && (c->body->rb == q.ignoreBody || q.staticOnly)) continue;
            if (!rayAabb(origin, invD, c->aabbMin, c->aabbMax, best.t)) continue;
            if (c->shape == Collider::Shape::Mesh) {
                // A mesh trigger has no grid of its own: its triangles are tried one by one, each
                // against the distance the previous ones left.
                for (const RayTriangle& tri : c->triangles)
                    if (rayTriangle(origin, d, tri, best.t, t, n)) {
                        best = {t, n, c, tri.index};
                        found = true;
                    }
            } else if (rayPrimitive(*c, origin, d, best.t, t, n)) {
                best = {t, n, c, -1};
                found = true;
            }
        }
    }
    return found && m.reportHit(origin, d, best, hit);
}

// Returns true so that callers can write found && reportHit(...), which leaves the caller's hit
// untouched on a miss. best.owner must be set, and d must have unit length for distance to be a
// real length.
bool PhysicsWorld::Impl::reportHit(const Vec3& origin, const Vec3& d, const GridHit& best,
                                   RaycastHit& hit) {
    hit.point = origin + d * best.t;
    hit.normal = best.normal;
    hit.distance = best.t;
    hit.collider = best.owner->collider;
    hit.triangleIndex = best.triangle;
    return true;
}

// ---------------------------------------------------------------- the step

void PhysicsWorld::simulate(float dt) {
    Impl& m = *impl_;
    syncStructure();
    ++steps_;
    m.pushPoses();
    // Drag as a game engine does it, then the wheels.
    m.applyDrag(dt);
    for (auto& bp : m.bodies)
        if (bp->bt && !bp->kinematic && !bp->wheels.empty()) m.stepWheels(*bp, dt);

    // Zero substeps makes Bullet advance by exactly dt in one go instead of collecting time into
    // fixed slices, so one call here is one simulation step.
    m.world.stepSimulation(dt, 0, dt);

    m.pullPoses();
    ++m.rayEpoch;
    for (auto& bp : m.bodies)
        if (bp->bt && !bp->wheels.empty()) m.finishWheels(*bp, dt);
    // Comes after poses and wheels are finished, because the handlers run game code that may read
    // them or switch components off.
    m.reportTriggerEntries();

    if (engine_.debugLines().enabled()) drawDebug(engine_.debugLines());
}

void PhysicsWorld::Impl::pushPoses() {
    // Poses the game moved since the last step; kinematic bodies follow their transforms.
    for (auto& bp : bodies) {
        BodyRecord& b = *bp;
        if (!b.bt) continue;
        Transform& t = b.rb->transform();
        Vec3 p = t.position();
        Quat q = t.rotation();
        // Bullet places a body by its centre of mass, the game by the object's origin. An
        // unrotated object at (10, 0, 0) with com (0, 0.5, 0) gives a body at (10, 0.5, 0).
        btTransform xf(toBt(q), toBt(p + q * b.com));
        if (b.kinematic) {
            // Bullet reads a kinematic body's pose from its motion state during the step and
            // derives its velocity from the change.
            b.motion->setWorldTransform(xf);
        } else if (p != b.lastPos || q != b.lastRot) {
            // Reached when the transform differs from what pullPoses last stored, meaning that the
            // game moved the object. Unmoved bodies keep the simulation's own transform, and a
            // moved one keeps its velocity.
            b.bt->setWorldTransform(xf);
            b.bt->setInterpolationWorldTransform(xf);
            // Updating all boxes is switched off in the constructor, so a sleeping body moved by
            // the game would keep its old box without this.
            world.updateSingleAabb(b.bt.get());
            b.lastPos = p;
            b.lastRot = q;
        }
    }
}

void PhysicsWorld::Impl::applyDrag(float dt) {
    for (auto& bp : bodies) {
        BodyRecord& b = *bp;
        if (!b.bt || b.kinematic) continue;
        // Dividing keeps the factor between 0 and 1 for any drag. With drag 100 and dt 0.02 it is
        // 1/3, where 1 - drag * dt would be -1 and reverse the motion. Negative drag counts as
        // none.
        float ld = 1.0f / (1.0f + std::max(0.0f, b.rb->drag) * dt);
        float ad = 1.0f / (1.0f + std::max(0.0f, b.rb->angularDrag) * dt);
        b.bt->setLinearVelocity(b.bt->getLinearVelocity() * ld);
        b.bt->setAngularVelocity(b.bt->getAngularVelocity() * ad);
    }
}

void PhysicsWorld::Impl::pullPoses() {
    // The simulation's poses back to the game's objects; carried triggers follow.
    for (auto& bp : bodies) {
        BodyRecord& b = *bp;
        if (!b.bt) continue;
        Vec3 pose;
        Quat turn;
        if (!b.kinematic) {
            b.objectPose(pose, turn);
            Transform& t = b.rb->transform();
            t.setPositionAndRotation(pose, turn);
            // Read back from the transform instead of copied from pose: pushPoses compares
            // exactly, and any rounding in the transform would otherwise look like a move by the
            // game.
            b.lastPos = t.position();
            b.lastRot = t.rotation();
        }
        if (b.triggers.empty()) continue;
        // A kinematic body takes its pose from the game, so pose and turn were not filled in above
        // and the transform is asked instead.
        Vec3 p = b.kinematic ? b.rb->transform().position() : pose;
        Quat q = b.kinematic ? b.rb->transform().rotation() : turn;
        for (ColliderRecord* tr : b.triggers) {
            if (!tr->object) continue;
            tr->worldPos = p + q * tr->relPos;
            tr->worldRot = q * tr->relRot;
            primitiveAabb(*tr);
            tr->object->setWorldTransform(btTransform(toBt(tr->worldRot), toBt(tr->worldPos)));
            world.updateSingleAabb(tr->object.get());
        }
    }
}

// Collects the pairs of trigger and solid collider that touch now, sorted and without duplicates,
// from the contacts Bullet found in the last step.
std::vector<Overlap> PhysicsWorld::Impl::currentOverlaps() {
    std::vector<Overlap> now;
    int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* mf = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* a = mf->getBody0();
        const btCollisionObject* b = mf->getBody1();
        bool aTrig = a->getUserIndex() == int(Owner::Trigger),
             bTrig = b->getUserIndex() == int(Owner::Trigger);
        // Skips solid against solid and trigger against trigger; just the mixed pairs are
        // reported.
        if (aTrig == bTrig) continue;
        const btCollisionObject* trig = aTrig ? a : b;
        const btCollisionObject* other = aTrig ? b : a;
        auto* trec = static_cast<ColliderRecord*>(trig->getUserPointer());
        for (int k = 0; k < mf->getNumContacts(); ++k) {
            const btManifoldPoint& pt = mf->getContactPoint(k);
            // Bullet also keeps contact points for shapes that are close but apart; a negative
            // distance means real overlap.
            if (pt.getDistance() >= 0) continue;
            ColliderRecord* orec = nullptr;
            if (other->getUserIndex() == int(Owner::Body)) {
                auto* body = static_cast<BodyRecord*>(other->getUserPointer());
                // The contact's index on the body's side names the part that was touched: index1
                // when the trigger is the manifold's first object, index0 when it is the second.
                // An index outside the list is accepted only for a body with a single collider,
                // where there is no doubt.
                int idx = aTrig ? pt.m_index1 : pt.m_index0;
                if (idx >= 0 && idx < int(body->colliders.size()))
                    orec = body->colliders[size_t(idx)];
                else if (body->colliders.size() == 1)
                    orec = body->colliders[0];
            } else if (other->getUserIndex() == int(Owner::Static)) {
                orec = static_cast<ColliderRecord*>(other->getUserPointer());
            }
            if (orec) now.push_back({trec->serial, orec->serial, trec->collider, orec->collider});
        }
    }
    // A pair yields one entry per contact point, so duplicates are removed. The caller's
    // set_difference needs the sorted order as well.
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());
    return now;
}

void PhysicsWorld::Impl::reportTriggerEntries() {
    // Trigger entries: this step's overlaps that were not there in the last one.
    std::vector<Overlap> now = currentOverlaps();
    std::vector<Overlap> entered;
    // With A-B in the last step and A-B and A-C now, entered holds A-C alone. Both lists must be
    // sorted by the same order.
    std::set_difference(now.begin(), now.end(), overlaps.begin(), overlaps.end(),
                        std::back_inserter(entered));
    // Stored before any handler runs, so that a removeCollider called from a handler clears its
    // pairs from the current list; the loop walks its own copy.
    overlaps = std::move(now);
    for (const Overlap& e : entered) {
        // A handler may have switched either side off in the meantime.
        ColliderRecord* tr = e.trigger->record.value;
        ColliderRecord* ot = e.other->record.value;
        // A collider switched off and on again has a new record with a new serial. Its old entry
        // is dropped here, and the overlap counts as new in a later step if it is still there.
        if (!tr || !ot || tr->serial != e.triggerSerial || ot->serial != e.otherSerial) continue;
        if (!e.trigger->isActiveAndEnabled() || !e.other->isActiveAndEnabled()) continue;
        owner.engine().dispatchTriggerEnter(e.trigger->object(), *e.other);
    }
}

// ---------------------------------------------------------------- debug view

namespace {
void drawBox(DebugDraw& draw, const Vec3& c, const Quat& q, const Vec3& h, const Color& col) {
    Vec3 corners[8];
    // Bits 0, 1 and 2 of the index choose the sign along x, y and z.
    for (int i = 0; i < 8; ++i)
        corners[i] = c + q * Vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
    // Each edge joins two corners that differ in one bit and is drawn from the one where the bit
    // is clear, so the 12 edges appear once each. Corner 5 is joined to 7 and nothing else.
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(i & bit)) draw.line(corners[i], corners[i | bit], col);
}
}  // namespace

void PhysicsWorld::drawDebug(DebugDraw& draw) {
    if (!draw.enabled()) return;
    Impl& m = *impl_;
    const Color bodyColor{0.2f, 0.9f, 1.0f, 1}, staticColor{0.6f, 0.6f, 0.6f, 1},
        triggerColor{1, 0.8f, 0.1f, 1};
    // Draws from the records' world poses, so these must be current. Shapes other than box, sphere
    // and capsule, such as a mesh trigger, draw nothing.
    auto shapeLines = [&](ColliderRecord& r, const Color& col) {
        if (r.shape == Collider::Shape::Box) {
            drawBox(draw, r.worldPos, r.worldRot, r.halfExtents, col);
        } else if (r.shape == Collider::Shape::Sphere || r.shape == Collider::Shape::Capsule) {
            Vec3 ax(0.0f);
            ax[r.axis] = r.shape == Collider::Shape::Capsule ? r.halfHeight : 0.0f;
            Vec3 off = r.worldRot * ax;
            draw.setColor(col);
            draw.wireSphere(r.worldPos - off, r.radius);
            if (r.shape == Collider::Shape::Capsule) draw.wireSphere(r.worldPos + off, r.radius);
        }
    };
    for (auto& bp : m.bodies) {
        if (!bp->bt) continue;
        m.refreshBodyPoses(*bp);
        for (ColliderRecord* c : bp->colliders) shapeLines(*c, bodyColor);
        for (WheelLink& w : bp->wheels) {
            const auto& s = w.wheel->state.value;
            Vec3 pos;
            Quat rot;
            w.wheel->getWorldPose(pos, rot);
            Vec3 up = rot * kUp;
            draw.line(pos + up * w.wheel->radius, pos - up * w.wheel->radius, bodyColor);
            // The line's length shows the load: 5000 gives half a unit along the contact normal.
            if (s.grounded)
                draw.line(s.contactPoint, s.contactPoint + s.contactNormal * (s.load / 10000.0f),
                          Color{1, 0.1f, 0.1f, 1});
        }
    }
    for (auto& c : m.colliders)
        if (c->role == Role::Static && c->shape != Collider::Shape::Mesh)
            shapeLines(*c, staticColor);
    for (ColliderRecord* t : m.triggers) shapeLines(*t, triggerColor);
}

// ---------------------------------------------------------------- installation

PhysicsWorld& installPhysics(Engine& engine) {
    // A second call returns the existing world and does not enable the components again.
    if (PhysicsWorld* w = engine.service<PhysicsWorld>()) return *w;
    auto world = std::make_shared<PhysicsWorld>(engine);
    engine.setService<PhysicsWorld>(world);
    // The engine gets a raw pointer here; the shared pointer held by the service keeps the world
    // alive. Both are set before the components join, so that they can find the world.
    engine.setPhysics(world.get());
    // Components already active join the new world as if they had just been enabled.
    auto join = [&](auto& c) {
        if (c.isActiveAndEnabled()) c.onEnable();
    };
    engine.forEach<RigidBody>(join);
    engine.forEach<BoxCollider>(join);
    engine.forEach<SphereCollider>(join);
    engine.forEach<CapsuleCollider>(join);
    engine.forEach<MeshCollider>(join);
    engine.forEach<WheelCollider>(join);
    return *world;
}

PhysicsWorld* physicsOf(const Engine& engine) {
    return engine.service<PhysicsWorld>();
}

}  // namespace lap
