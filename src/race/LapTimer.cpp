#include "race/LapTimer.h"

#include "race/ScenePlayManager.h"

namespace lap {

void LapTimer::afterReading() {
    ScenePlayManager& spm = standingsOf(*this);
    if (spm.restartTimer) {
        restartNow();
        spm.restartTimer = false;
    }
}

}  // namespace lap
