/*
 * Checks the standings' restart flag after every reading and clears it, so one request restarts
 * one lap.
 */
#include "race/LapTimer.h"

#include "race/ScenePlayManager.h"

namespace lap {

void LapTimer::afterReading() {
    ScenePlayManager& spm = standingsOf(*this);
    if (spm.restartTimer) {
        restartAtPreviousReading();
        spm.restartTimer = false;
    }
}

}  // namespace lap
