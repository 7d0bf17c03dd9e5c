#pragma once
// The race screen's speed readout: finds the player's car by its controller type every
// frame and shows its speedOnKmh as a whole number.
#include "platform/core/Component.h"
#include "platform/ui/Ui.h"

namespace lap {

class RearWheelDrive;
class RearWheelDrive02;

class Speedometer : public Cloneable<Speedometer> {
public:
    Ref<Text> speed;

private:
    Ref<RearWheelDrive> carPlayer_race01;
    Ref<RearWheelDrive02> carPlayer_race02;

public:
    void update() override;
    void visitRefs(RefRemap& remap) override;
};

}  // namespace lap
