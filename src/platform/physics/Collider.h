#pragma once
// Colliders: the shapes that bodies collide with, that trigger volumes detect and that
// ray casts hit. A collider belongs to its scene object (whose tag the triggers compare)
// and to the nearest rigid body on that object or above it; without one it is static
// (the circuit, barriers, checkpoints).
//
// A static collider's pose is read when it becomes active; call refresh() after moving
// one or after changing any collider's size. Colliders under a rigid body move with it.
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Mesh.h"

namespace lap {

class PhysicsWorld;
class RigidBody;

namespace physics_detail {
struct ColliderRecord;
// Runtime state that a copied component must not share with its original.
template <class T>
struct Fresh {
    T value{};
    Fresh() = default;
    Fresh(const Fresh&) {}
    Fresh& operator=(const Fresh&) { return *this; }
};
}  // namespace physics_detail

class Collider : public Component {
public:
    enum class Shape { Box, Sphere, Capsule, Mesh, Wheel };

    Collider() = default;
    Collider(const Collider& o) = default;
    ~Collider() override;

    // A trigger volume: nothing collides with it; a collider that starts to overlap it
    // calls onTriggerEnter(that collider) on every component of the trigger's object.
    bool isTrigger = false;
    // Centre of the shape in the object's own frame.
    Vec3 center{0.0f};
    // Surface friction (combined with the other surface's by product) and bounciness.
    float friction = 0.6f;
    float bounciness = 0.0f;

    virtual Shape shape() const = 0;
    // The nearest active rigid body on this object or above it; null for a static collider.
    RigidBody* attachedRigidbody() const;
    // Re-reads the pose and size (after moving a static collider or resizing a shape).
    void refresh();

    void onEnable() override;
    void onDisable() override;

    // Physics side.
    physics_detail::Fresh<physics_detail::ColliderRecord*> record;
    physics_detail::Fresh<PhysicsWorld*> world;
};

class BoxCollider : public Cloneable<BoxCollider, Collider> {
public:
    Vec3 size{1.0f};  // full extents in the object's own frame
    Shape shape() const override { return Shape::Box; }
};

class SphereCollider : public Cloneable<SphereCollider, Collider> {
public:
    float radius = 0.5f;
    Shape shape() const override { return Shape::Sphere; }
};

class CapsuleCollider : public Cloneable<CapsuleCollider, Collider> {
public:
    float radius = 0.5f;
    float height = 2.0f;  // end to end, caps included
    int direction = 1;    // axis of the object's frame: 0 = x, 1 = y, 2 = z
    Shape shape() const override { return Shape::Capsule; }
};

// A static triangle mesh (the circuit). Under a rigid body it is ignored with an error:
// moving bodies use boxes, spheres and capsules.
class MeshCollider : public Cloneable<MeshCollider, Collider> {
public:
    MeshPtr mesh;
    Shape shape() const override { return Shape::Mesh; }
};

}  // namespace lap
