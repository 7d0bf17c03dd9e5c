/*
 * Shows the speed of whichever car controller exists in the scene; a controller found earlier is
 * kept when a later search finds nothing.
 */
#include "vehicle/Speedometer.h"

#include "platform/core/Engine.h"
#include "race/ClockText.h"
#include "vehicle/RearWheelDrive.h"
#include "vehicle/RearWheelDrive02.h"

namespace lap {

void Speedometer::update() {
    if (auto* c = engine().findFirst<RearWheelDrive>()) carPlayer_race01 = c;
    if (auto* c = engine().findFirst<RearWheelDrive02>()) carPlayer_race02 = c;
    if (carPlayer_race01) speed->text = formatF0(carPlayer_race01->speedOnKmh);
    // Written second, so with both controllers present the RearWheelDrive02 speed is the one
    // shown.
    if (carPlayer_race02) speed->text = formatF0(carPlayer_race02->speedOnKmh);
}

void Speedometer::visitRefs(RefRemap& remap) {
    remap(speed);
    remap(carPlayer_race01);
    remap(carPlayer_race02);
}

}  // namespace lap
