#pragma once
// Shows the preview image of the circuit chosen in the main menu.
#include "platform/core/SceneObject.h"

namespace lap {

class CircuitSelectionShow : public Cloneable<CircuitSelectionShow> {
public:
    Ref<SceneObject> circuitImage01;  // circuit number 2
    Ref<SceneObject> circuitImage02;  // circuit number 3

    void onEnable() override;
    void update() override;
    void visitRefs(RefRemap& remap) override;

private:
    void showSelected();
};

}  // namespace lap
