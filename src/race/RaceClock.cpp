#include "race/RaceClock.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "race/ClockText.h"

namespace lap {

void RaceClock::StartCounter() {
    startTime = time().time();
}

RaceClock::Reading RaceClock::split(float t) {
    Reading r;
    int whole = int(t);  // toward zero
    r.minutes = whole / 60;
    r.seconds = whole % 60;
    r.hundredths = std::fmod(t, 1.0f) * 100.0f;
    return r;
}

void RaceClock::update() {
    if (finnished) return;
    t = time().time() - startTime;
    Reading r = split(t);
    minutesNumber = r.minutes;
    secondsNumber = r.seconds;
    millisecondsNumber = adjustHundredths(r.hundredths);
    afterReading();
    minutes = formatInt(minutesNumber);
    seconds = formatInt(secondsNumber);
    milliseconds = formatF0(millisecondsNumber);
    minutesText->text = withFrontZero(minutes, minutesNumber);
    secondsText->text = withFrontZero(seconds, secondsNumber);
    millisecondsText->text = millisecondsNumber < 10 ? "0" + milliseconds : milliseconds;
}

void RaceClock::Finnish() {
    minutes = formatInt(minutesNumber);
    seconds = formatInt(secondsNumber);
    milliseconds = formatF0(millisecondsNumber);
    minutesText->text = minutes;
    secondsText->text = seconds;
    millisecondsText->text = milliseconds;
    minutesNumberFinal = minutesText->text;
    secondsNumberFinal = secondsText->text;
    millisecondsNumberFinal = millisecondsText->text;
    finnished = true;
}

void RaceClock::visitRefs(RefRemap& remap) {
    remap(minutesText);
    remap(secondsText);
    remap(millisecondsText);
}

}  // namespace lap
