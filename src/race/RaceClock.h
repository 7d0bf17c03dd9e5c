#pragma once
// What the race screen's two clocks share (RaceTimer, LapTimer): they count game time
// (scaled, so a pause stops them) from StartCounter(), split it into minutes, seconds
// and hundredths and write three texts every frame in the clock text format.
#include <string>

#include "platform/core/Component.h"
#include "platform/ui/Ui.h"
#include "race/ClockText.h"

namespace lap {

class RaceClock : public Component {
public:
    Ref<Text> minutesText;
    Ref<Text> secondsText;
    Ref<Text> millisecondsText;

private:
    float startTime = 0;
    float readingAt_ = 0, previousReadingAt_ = 0;  // game time of the last two readings

public:
    bool finnished = false;
    int minutesNumber = 0;
    int secondsNumber = 0;
    float millisecondsNumber = 0;  // hundredths, 0 to just under 100
    std::string minutesNumberFinal, secondsNumberFinal, millisecondsNumberFinal;
    float t = 0;
    std::string minutes, seconds, milliseconds;

    // Splits a reading into whole minutes, seconds within the minute and hundredths
    // (the fractional second times 100).
    struct Reading {
        int minutes = 0;
        int seconds = 0;
        float hundredths = 0;
    };
    static Reading split(float t);

    // Starts (or restarts) counting from now.
    void StartCounter();
    // Freezes the clock: its texts lose their front "0" and no longer change.
    void Finnish();
    float startedAt() const { return startTime; }
    // The reading as the screen shows it and the records keep it.
    ClockTriple shown() const;

    void update() override;
    void visitRefs(RefRemap& remap) override;

protected:
    // The reading's hundredths as this clock keeps them.
    virtual float adjustHundredths(float h) const { return h; }
    // Called after the reading, before the texts.
    virtual void afterReading() {}
    // Counts from where the previous frame's reading stood: the end of a lap the finish
    // line took from that reading, so laps add up to the race.
    void restartAtPreviousReading();
};

}  // namespace lap
