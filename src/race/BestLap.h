#pragma once
// The best lap time of the selected circuit in three texts, refreshed every frame, so a
// lap record or a change of circuit in the menu shows at once. "--" while no lap has been
// completed on that circuit.
#include "platform/core/Component.h"
#include "platform/ui/Ui.h"
#include "race/CircuitRecords.h"

namespace lap {

class BestLap : public Cloneable<BestLap> {
public:
    Ref<Text> MinutesText;
    Ref<Text> SecondsText;
    Ref<Text> MillisecondsText;

    void update() override;
    void visitRefs(RefRemap& remap) override;
};

// Writes a kept time's minutes, seconds and hundredths in the clock text format, or "--"
// in all three texts when there is no record.
void showRecordTime(Text& minutes, Text& seconds, Text& hundredths, bool exists,
                    const GameManager& g, const TimeRecordFields& f);

}  // namespace lap
