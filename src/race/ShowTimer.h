#pragma once
// The final-time display on "TimerFinal": the finish line writes the race clock's
// reading into its three texts.
#include "platform/core/Component.h"
#include "platform/ui/Ui.h"

namespace lap {

class ShowTimer : public Cloneable<ShowTimer> {
public:
    Ref<Text> minutesText;
    Ref<Text> secondsText;
    Ref<Text> millisecondsText;
    void visitRefs(RefRemap& remap) override {
        remap(minutesText);
        remap(secondsText);
        remap(millisecondsText);
    }
};

}  // namespace lap
