#pragma once
// The per-car field groups of the standings, by slot number: 1 is the player's car
// ("Player"), 2 to 5 the opponents ("Car_02" ... "Car_05").
#include "race/ScenePlayManager.h"

namespace lap {

struct SlotFields {
    Ref<Transform>* car;
    RefList<Transform>* checkpoints;
    int* currentCheckpoint;
    float* checkpointDistance;
    float* lapCount;
    bool* carWinner;
    bool* stopCar;  // stopCarPlayer for slot 1
    bool* aheadOf;  // null for slot 1
};

// Throws (stopping the calling step) for a slot outside 1..5.
SlotFields slotFields(ScenePlayManager& spm, int slot);

}  // namespace lap
