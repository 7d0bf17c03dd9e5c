#include "hud/WrongWay.h"

#include "platform/core/Engine.h"
#include "platform/physics/RigidBody.h"
#include "state/SceneContract.h"

namespace lap {

void WrongWay::lateUpdate() {
    float dt = time().deltaTime();
    SceneObject* car = findWithTag(contract::kTagPlayer);
    if (!car || !raceDirectionAt || dt <= 0) return;  // paused: the sign stays as it is
    // The body's velocity: a frame without a physics step has not moved the car at all.
    const RigidBody* body = car->getComponent<RigidBody>();
    if (!body) return;
    Vec3 v = body->velocity(), way = raceDirectionAt(car->transform().position());
    Vec3 flat(v.x, 0, v.z);
    bool wrong = glm::length(flat) > minSpeed && glm::dot(flat, Vec3(way.x, 0, way.z)) < 0;
    against_ = wrong ? against_ + dt : 0;
    along_ = wrong ? 0 : along_ + dt;
    if (!shown_ && against_ >= showAfter) shown_ = true;
    if (shown_ && along_ >= hideAfter) shown_ = false;
    if (sign && sign->activeSelf() != shown_) sign->setActive(shown_);
}

}  // namespace lap
