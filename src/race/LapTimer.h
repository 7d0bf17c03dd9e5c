#pragma once
// The lap clock on "TimerLap": restarts whenever the standings ask for it.
#include "race/RaceClock.h"

namespace lap {

class LapTimer : public Cloneable<LapTimer, RaceClock> {
protected:
    // Obeys the standings' restart request; this frame still shows the completed lap.
    // The new lap starts where the finish line's reading of the old one ended (the
    // previous frame), not at this frame.
    void afterReading() override;
};

}  // namespace lap
