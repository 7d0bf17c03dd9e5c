#pragma once
// The race screen's reverse sign: an "R" beside the speed readout while the player's car
// rolls backward (the readout shows the speed without its sign). Finds the car by its tag
// every frame.
#include "platform/core/Component.h"
#include "platform/ui/Ui.h"

namespace lap {

class ReverseSign : public Cloneable<ReverseSign> {
public:
    Ref<Text> sign;
    // Shown below this speed along the car's nose (m/s, negative backward), hidden again
    // above the second, so it does not flicker while the car stands still.
    float showBelow = -0.5f;
    float hideAbove = -0.2f;

    void update() override;
    void visitRefs(RefRemap& remap) override;

private:
    bool shown_ = false;
};

}  // namespace lap
