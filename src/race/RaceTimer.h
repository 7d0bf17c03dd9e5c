#pragma once
// The race clock on "TimerTotal": started at the end of the countdown, frozen by the
// finish line when the player finishes.
#include "race/RaceClock.h"

namespace lap {

class RaceTimer : public Cloneable<RaceTimer, RaceClock> {
public:
    // The race clock never shows a full hundred hundredths.
    static float capHundredths(float h) { return h == 100.0f ? 99.0f : h; }

protected:
    float adjustHundredths(float h) const override { return capHundredths(h); }
};

}  // namespace lap
