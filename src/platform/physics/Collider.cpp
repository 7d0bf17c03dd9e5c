/*
 * Enters a collider into the engine's physics world on enable and removes it on disable or
 * destruction; removal and refresh do nothing while `world` is null.
 */
#include "platform/physics/Collider.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace lap {

Collider::~Collider() {
    if (world.value) world.value->removeCollider(*this);
}

RigidBody* Collider::attachedRigidbody() const {
    // Starts at the object itself; an inactive body does not end the search, so an active one
    // higher up is returned.
    for (const Transform* t = &transform(); t; t = t->parent())
        if (auto* rb = t->object().getComponent<RigidBody>())
            if (rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

void Collider::refresh() {
    if (world.value) world.value->refreshCollider(*this);
}

void Collider::onEnable() {
    if (PhysicsWorld* w = physicsOf(engine())) w->addCollider(*this);
}

void Collider::onDisable() {
    if (world.value) world.value->removeCollider(*this);
}

}  // namespace lap
