/*
 * Turns game time into the clock's texts. Each update takes a reading, splits the time since the
 * start, lets the derived clock adjust the hundredths and react through afterReading(), then
 * formats the numbers. Finnish() writes the last numbers once more without front zeros and sets
 * the flag that makes later updates return at once.
 */
#include "race/RaceClock.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "race/ClockText.h"

namespace lap {

void RaceClock::StartCounter() {
    startTime = time().time();
}

void RaceClock::restartAtPreviousReading() {
    // A start made after the previous reading wins, so the lap never begins before it. With a
    // start at 10.0 and a previous reading at 72.5, counting goes on from 72.5.
    startTime = std::max(startTime, previousReadingAt_);
}

RaceClock::Reading RaceClock::split(float t) {
    Reading r;
    // A t of 83.25 gives whole 83, so 1 minute, 23 seconds and 25 hundredths.
    int whole = int(t);  // toward zero
    r.minutes = whole / 60;
    r.seconds = whole % 60;
    r.hundredths = std::fmod(t, 1.0f) * 100.0f;
    return r;
}

void RaceClock::update() {
    if (finnished) return;
    // Saved before the new reading overwrites it; restartAtPreviousReading() depends on this
    // order.
    previousReadingAt_ = readingAt_;
    readingAt_ = time().time();
    t = readingAt_ - startTime;
    Reading r = split(t);
    minutesNumber = r.minutes;
    secondsNumber = r.seconds;
    millisecondsNumber = adjustHundredths(r.hundredths);
    afterReading();
    // The shown texts are the plain ones with a front zero below 10.
    const ClockTriple now = shown();
    auto plain = clockTexts(now, false);
    minutesText->text = withFrontZero(plain[0], now.minutes);
    secondsText->text = withFrontZero(plain[1], now.seconds);
    millisecondsText->text = withFrontZero(plain[2], now.hundredths);
    minutes = std::move(plain[0]);
    seconds = std::move(plain[1]);
    milliseconds = std::move(plain[2]);
}

ClockTriple RaceClock::shown() const {
    return clockTriple(minutesNumber, secondsNumber, millisecondsNumber);
}

void RaceClock::Finnish() {
    auto plain = clockTexts(shown(), false);
    minutes = plain[0];
    seconds = plain[1];
    milliseconds = plain[2];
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
