/*
 * Update refreshes the target reference, and each physics step then eases the camera's rotation
 * and position toward it; PosFollow takes over its target's position outright.
 */
#include "hud/CameraFollow.h"

#include "platform/core/Engine.h"
#include "state/SceneContract.h"

namespace lap {

void CameraFollow::update() {
    if (SceneObject* t = find(contract::kTargetToFollow)) objectToFollow = &t->transform();
}

void CameraFollow::fixedUpdate() {
    if (!objectToFollow) return;
    LookAtTarget();
    MoveToTarget();
}

void CameraFollow::LookAtTarget() {
    Vec3 d = objectToFollow->position() - transform().position();
    Quat wanted = lookRotation(d, kUp);
    transform().setRotation(nlerp(transform().rotation(), wanted, lookSpeed * time().deltaTime()));
}

void CameraFollow::MoveToTarget() {
    const Transform& t = *objectToFollow;
    // The offset is laid along the target's own axes, so the goal swings round as the target
    // turns.
    Vec3 goal = t.position() + t.forward() * offset.z + t.right() * offset.x + t.up() * offset.y;
    // Each step covers a share of the remaining gap: followSpeed 10 with a 0.02 s step moves a
    // fifth of the way.
    transform().setPosition(lerp(transform().position(), goal, followSpeed * time().deltaTime()));
}

void PosFollow::fixedUpdate() {
    Transform& t = *target;
    transform().setPosition(t.position());
    Quat own = transform().rotation();
    Quat theirs = t.rotation();
    // The quaternion components themselves are read as angles in degrees.
    transform().setRotation(fromEuler({own.x, theirs.y, own.z}));
}

}  // namespace lap
