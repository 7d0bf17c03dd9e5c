#include "race/BestLap.h"

#include "race/ClockText.h"
#include "state/GameManager.h"
#include "state/SceneContract.h"

namespace lap {

void showRecordTime(Text& minutes, Text& seconds, Text& hundredths, bool exists, int m, int s,
                    int h) {
    if (!exists) {
        minutes.text = seconds.text = hundredths.text = "--";
        return;
    }
    minutes.text = clockField(m);
    seconds.text = clockField(s);
    hundredths.text = clockHundredths(float(h));
}

void BestLap::update() {
    const GameManager& g = *GameManager::GM;
    if (g.circuitSelected == contract::kCircuit01)
        showRecordTime(*MinutesText, *SecondsText, *MillisecondsText,
                       g.hasEndedALapRace01ATime != 0, g.race01BestLapMinutesNumber,
                       g.race01BestLapSecondsNumber, g.race01BestLapMillisecondsNumber);
    else if (g.circuitSelected == contract::kCircuit02)
        showRecordTime(*MinutesText, *SecondsText, *MillisecondsText,
                       g.hasEndedALapRace02ATime != 0, g.race02BestLapMinutesNumber,
                       g.race02BestLapSecondsNumber, g.race02BestLapMillisecondsNumber);
}

void BestLap::visitRefs(RefRemap& remap) {
    remap(MinutesText);
    remap(SecondsText);
    remap(MillisecondsText);
}

}  // namespace lap
