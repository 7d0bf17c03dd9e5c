#pragma once
// Shows the preview model of the car chosen in the main menu and hides the other two.
#include "platform/core/SceneObject.h"

namespace lap {

class CarSelectionShow : public Cloneable<CarSelectionShow> {
public:
    Ref<SceneObject> carModel01;
    Ref<SceneObject> carModel02;
    Ref<SceneObject> carModel03;

    void onEnable() override;
    void update() override;
    void onDisable() override;
    void visitRefs(RefRemap& remap) override;

private:
    void showSelected();
};

}  // namespace lap
