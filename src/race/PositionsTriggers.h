#pragma once
// Switches another scene object on when anything enters this trigger volume.
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace lap {

class PositionsTriggers : public Cloneable<PositionsTriggers> {
public:
    Ref<SceneObject> nextTrig;

    void onTriggerEnter(Collider& other) override { nextTrig->setActive(true); }
    void visitRefs(RefRemap& remap) override { remap(nextTrig); }
};

}  // namespace lap
