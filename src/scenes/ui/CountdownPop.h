#pragma once
// The countdown badge's life: hidden while the countdown text is empty, and each new
// number pops in (drawn larger, settling to its size in a quarter of a second), so the
// "3", "2", "1" land like beats. Game time, so a paused countdown stays still.
#include <string>

#include "platform/core/SceneObject.h"
#include "platform/ui/Ui.h"

namespace lap {

class CountdownPop : public Cloneable<CountdownPop> {
public:
    Ref<Text> digit;         // the countdown text (a child of this badge)
    float popScale = 1.45f;  // size at the moment a number appears
    float settleSeconds = 0.25f;

    void update() override;
    void visitRefs(RefRemap& remap) override { remap(digit); }

private:
    std::string shown_;
    float age_ = 1e9f;
};

}  // namespace lap
