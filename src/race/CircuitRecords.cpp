/*
 * A constant table of pointers to members, one row per circuit, lets the displays, the finish line
 * and the ghost run the same code for either circuit by applying a row to a GameManager.
 */
#include "race/CircuitRecords.h"

#include "state/SceneContract.h"

namespace lap {

namespace {
using G = GameManager;
// Values follow the struct's declaration order. Many members share the type int GameManager::*, so
// two swapped entries would still compile and mix up records.
const CircuitRecordFields kCircuits[2] = {
    {&G::hasEndedRace01ATime,
     &G::hasEndedALapRace01ATime,
     {&G::race01LastLapTime, &G::race01BestLapMinutesNumber, &G::race01BestLapSecondsNumber,
      &G::race01BestLapMillisecondsNumber},
     {&G::race01LastTimeTotal, &G::race01MinutesNumber, &G::race01SecondsNumber,
      &G::race01MillisecondsNumber},
     &G::playerPositionRace01},
    {&G::hasEndedRace02ATime,
     &G::hasEndedALapRace02ATime,
     {&G::race02LastLapTime, &G::race02BestLapMinutesNumber, &G::race02BestLapSecondsNumber,
      &G::race02BestLapMillisecondsNumber},
     {&G::race02LastTimeTotal, &G::race02MinutesNumber, &G::race02SecondsNumber,
      &G::race02MillisecondsNumber},
     &G::playerPositionRace02},
};
}  // namespace

// The index is not range checked: pass 0 or 1.
const CircuitRecordFields& circuitRecordFields(int index) {
    return kCircuits[index];
}

// The result points into the static table, so it stays valid and its address can be compared to
// tell the circuits apart.
const CircuitRecordFields* selectedCircuitRecords(const GameManager& g) {
    if (g.circuitSelected == contract::kCircuit01) return &kCircuits[0];
    if (g.circuitSelected == contract::kCircuit02) return &kCircuits[1];
    return nullptr;
}

}  // namespace lap
