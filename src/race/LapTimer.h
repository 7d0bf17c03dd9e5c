#pragma once
// The lap clock on "TimerLap": restarts whenever the standings ask for it.
#include "race/RaceClock.h"

namespace lap {

class LapTimer : public Cloneable<LapTimer, RaceClock> {
protected:
    // Obeys the standings' restart request; this frame still shows the completed lap.
    void afterReading() override;
};

}  // namespace lap
