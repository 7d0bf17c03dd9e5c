/*
 * Each frame BestLap picks the selected circuit's record fields and passes the best lap's to
 * showRecordTime, which the best race time display uses as well. With neither circuit selected,
 * the texts keep what they last showed.
 */
#include "race/BestLap.h"

#include "race/ClockText.h"

namespace lap {

void showRecordTime(Text& minutes, Text& seconds, Text& hundredths, bool exists,
                    const GameManager& g, const TimeRecordFields& f) {
    if (!exists) {
        minutes.text = seconds.text = hundredths.text = "--";
        return;
    }
    // The fields are pointers to members, applied to g here; 1, 5 and 7 come out as "01", "05" and
    // "07".
    auto texts = clockTexts({g.*f.minutes, g.*f.seconds, g.*f.hundredths});
    minutes.text = texts[0];
    seconds.text = texts[1];
    hundredths.text = texts[2];
}

void BestLap::update() {
    const GameManager& g = *GameManager::GM;
    if (const CircuitRecordFields* r = selectedCircuitRecords(g))
        showRecordTime(*MinutesText, *SecondsText, *MillisecondsText, g.*r->lapsDone != 0, g,
                       r->bestLap);
}

void BestLap::visitRefs(RefRemap& remap) {
    remap(MinutesText);
    remap(SecondsText);
    remap(MillisecondsText);
}

}  // namespace lap
