#pragma once
// The player's car on the first circuit. Its physics step applies a light coasting brake
// when there is no throttle at all and the car is slow; its readout shows speed x 17.
#include "vehicle/PlayerCarController.h"

namespace lap {

class RearWheelDrive : public Cloneable<RearWheelDrive, PlayerCarController> {
public:
    float speedOnKmh = 0;

    void speedometer() override;

protected:
    float holdBrake() const override { return 3750; }
    void physicsStep() override;
};

}  // namespace lap
