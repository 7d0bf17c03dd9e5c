#pragma once
// Each circuit's records in the game state: finished races, completed laps, the best lap
// and the best race time (with their minutes, seconds and hundredths) and the best place.
// The finish line writes them; the menu's record displays show those of the selected
// circuit.
#include "state/GameManager.h"

namespace lap {

struct TimeRecordFields {
    float GameManager::*time;
    int GameManager::*minutes;
    int GameManager::*seconds;
    int GameManager::*hundredths;
};

struct CircuitRecordFields {
    int GameManager::*finishedRaces;
    int GameManager::*lapsDone;
    TimeRecordFields bestLap;
    TimeRecordFields bestRace;
    int GameManager::*bestPlace;
};

// The first circuit's fields (index 0) and the second's (index 1).
const CircuitRecordFields& circuitRecordFields(int index);
// The fields of the selected circuit, or null while neither circuit is selected.
const CircuitRecordFields* selectedCircuitRecords(const GameManager& g);

}  // namespace lap
