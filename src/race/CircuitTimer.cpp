#include "race/CircuitTimer.h"

#include "race/BestLap.h"
#include "state/GameManager.h"
#include "state/SceneContract.h"

namespace lap {

void CircuitTimer::refresh() {
    const GameManager& g = *GameManager::GM;
    if (g.circuitSelected == contract::kCircuit01)
        showRecordTime(*MinutesText, *SecondsText, *MillisecondsText, g.hasEndedRace01ATime != 0,
                       g.race01MinutesNumber, g.race01SecondsNumber, g.race01MillisecondsNumber);
    else if (g.circuitSelected == contract::kCircuit02)
        showRecordTime(*MinutesText, *SecondsText, *MillisecondsText, g.hasEndedRace02ATime != 0,
                       g.race02MinutesNumber, g.race02SecondsNumber, g.race02MillisecondsNumber);
}

void CircuitTimer::visitRefs(RefRemap& remap) {
    remap(MinutesText);
    remap(SecondsText);
    remap(MillisecondsText);
}

}  // namespace lap
