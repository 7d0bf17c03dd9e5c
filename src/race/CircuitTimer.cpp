/*
 * Shows the best race time through the routine it shares with the best lap display; here the
 * finished-race count, not the lap count, chooses between digits and dashes.
 */
#include "race/CircuitTimer.h"

#include "race/BestLap.h"

namespace lap {

void CircuitTimer::refresh() {
    const GameManager& g = *GameManager::GM;
    if (const CircuitRecordFields* r = selectedCircuitRecords(g))
        showRecordTime(*MinutesText, *SecondsText, *MillisecondsText, g.*r->finishedRaces != 0, g,
                       r->bestRace);
}

void CircuitTimer::visitRefs(RefRemap& remap) {
    remap(MinutesText);
    remap(SecondsText);
    remap(MillisecondsText);
}

}  // namespace lap
