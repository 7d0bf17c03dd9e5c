/*
 * Times one press at a time: pressed arms the clock, the first race frame fixes one time, and the
 * first uncovered frame fixes the other and disarms it.
 */
#include "screens/RaceEntryClock.h"

#include "state/SceneContract.h"

namespace lap {

void RaceEntryClock::pressed(Clock::time_point at) {
    pressedAt_ = at;
    waiting_ = true;
    raceSeen_ = false;
}

bool RaceEntryClock::shown(std::string_view scene, bool covered, Clock::time_point at) {
    if (!waiting_ || (scene != contract::kRace01 && scene != contract::kRace02)) return false;
    double ms = std::chrono::duration<double, std::milli>(at - pressedAt_).count();
    // If the first race frame is already uncovered, both times are equal.
    if (!raceSeen_) {
        raceSeen_ = true;
        firstFrameMs_ = ms;
    }
    if (covered) return false;
    waiting_ = false;
    uncoveredMs_ = ms;
    return true;
}

}  // namespace lap
