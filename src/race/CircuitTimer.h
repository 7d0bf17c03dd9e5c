#pragma once
// The best race time of the selected circuit in three texts, refreshed when shown and
// every frame. "--" while no race has been finished on that circuit.
#include "platform/core/Component.h"
#include "platform/ui/Ui.h"

namespace lap {

class CircuitTimer : public Cloneable<CircuitTimer> {
public:
    Ref<Text> MinutesText;
    Ref<Text> SecondsText;
    Ref<Text> MillisecondsText;

    void onEnable() override { refresh(); }
    void update() override { refresh(); }
    void visitRefs(RefRemap& remap) override;

private:
    void refresh();
};

}  // namespace lap
