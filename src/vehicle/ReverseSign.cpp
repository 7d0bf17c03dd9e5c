/*
 * Shows or clears the reverse sign from the car's velocity along its own nose, and clears it when
 * no tagged car with a body is found.
 */
#include "vehicle/ReverseSign.h"

#include "platform/core/Engine.h"
#include "platform/physics/RigidBody.h"
#include "state/SceneContract.h"

namespace lap {

void ReverseSign::update() {
    if (!sign) return;
    SceneObject* car = engine().findWithTag(contract::kTagPlayer);
    RigidBody* body = car ? car->getComponent<RigidBody>() : nullptr;
    if (!body) {
        shown_ = false;
    } else {
        float along = glm::dot(body->velocity(), car->transform().forward());
        // Between the two limits the last state holds: at -0.3 a shown sign stays and a hidden one
        // stays hidden.
        shown_ = shown_ ? along < hideAbove : along < showBelow;
    }
    sign->text = std::string(shown_ ? "R" : "");
}

void ReverseSign::visitRefs(RefRemap& remap) {
    remap(sign);
}

}  // namespace lap
