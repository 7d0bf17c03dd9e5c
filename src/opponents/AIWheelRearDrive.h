#pragma once
// The first circuit's opponent: a small extra push that grows while the player leads it
// (none while the cars wait for the start),
// and a hard stop once it has finished. Knows two opponent numbers (1, and any other as 2).
#include "opponents/OpponentDriver.h"

namespace lap {

class AIWheelRearDrive : public Cloneable<AIWheelRearDrive, OpponentDriver> {
public:
    float extraForce = 10000;

    void onStart() override { setUp(); }
    void fixedUpdate() override;
};

}  // namespace lap
