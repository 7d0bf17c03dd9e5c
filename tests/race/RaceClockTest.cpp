#include <gtest/gtest.h>

#include "RaceFixture.h"
#include "race/ClockText.h"
#include "race/LapTimer.h"
#include "race/RaceTimer.h"

using namespace lap;
using lap::test::RaceScene;

namespace {

struct Texts {
    Text *minutes, *seconds, *hundredths;
};

template <class Clock>
Clock& makeClock(Engine& e, const char* name, Texts& texts) {
    SceneObject& o = e.createObject(name);
    auto& c = o.addComponent<Clock>();
    texts = {&e.createObject("m").addComponent<Text>(), &e.createObject("s").addComponent<Text>(),
             &e.createObject("h").addComponent<Text>()};
    c.minutesText = texts.minutes;
    c.secondsText = texts.seconds;
    c.millisecondsText = texts.hundredths;
    return c;
}

std::vector<std::string> shown(const Texts& t) {
    return {t.minutes->text, t.seconds->text, t.hundredths->text};
}

void framesUntil(RaceScene& s, double seconds) {
    while (s.engine.time().scaledMicros() < toMicros(seconds)) s.frame();
}

}  // namespace

TEST(ClockText, FieldsGetAFrontZeroBelowTen) {
    struct Case {
        int value;
        const char* text;
    };
    for (Case c : {Case{0, "00"}, {5, "05"}, {9, "09"}, {10, "10"}, {59, "59"}, {100, "100"}})
        EXPECT_EQ(clockField(c.value), c.text);
    struct HCase {
        float value;
        const char* text;
    };
    // The front "0" is decided on the unrounded hundredths; the number is rounded "f0".
    for (HCase c : {HCase{0, "00"},
                    {7, "07"},
                    {9.4f, "09"},
                    {9.6f, "010"},
                    {25, "25"},
                    {87.4f, "87"},
                    {87.6f, "88"},
                    {99.6f, "100"}})
        EXPECT_EQ(clockHundredths(c.value), c.text) << c.value;
    EXPECT_EQ(formatF0(87.5), "88");
    EXPECT_EQ(formatF0(-0.2), "0");
    EXPECT_EQ(withFrontZero("5", 5), "05");
    EXPECT_EQ(withFrontZero("12", 12), "12");
}

TEST(RaceClocks, ReadingsSplitIntoMinutesSecondsAndHundredths) {
    struct Case {
        float t;
        int minutes, seconds;
        float hundredths;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {65.25f, 1, 5, 25, {"01", "05", "25"}},
        {600.0f, 10, 0, 0, {"10", "00", "00"}},
        {6000.0f, 100, 0, 0, {"100", "00", "00"}},
        {59.5f, 0, 59, 50, {"00", "59", "50"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        RaceClock::Reading r = RaceClock::split(c.t);
        EXPECT_EQ(r.minutes, c.minutes);
        EXPECT_EQ(r.seconds, c.seconds);
        EXPECT_NEAR(r.hundredths, c.hundredths, 1e-3f);
        EXPECT_EQ((std::vector<std::string>{clockField(r.minutes), clockField(r.seconds),
                                            clockHundredths(r.hundredths)}),
                  c.texts);
    }
    EXPECT_EQ(RaceTimer::capHundredths(100.0f), 99.0f);
    EXPECT_EQ(RaceTimer::capHundredths(99.99f), 99.99f);
}

TEST(RaceClocks, RaceClockShowsGameTimeSinceItsStart) {
    RaceScene s;
    Texts texts;
    auto& clock = makeClock<RaceTimer>(s.engine, "TimerTotal", texts);
    framesUntil(s, 1.0);
    EXPECT_EQ(shown(texts),
              (std::vector<std::string>{"00", "01", "00"}));  // not started: since launch
    clock.StartCounter();
    EXPECT_EQ(clock.startedAt(), 1.0f);
    framesUntil(s, 66.25);
    EXPECT_FLOAT_EQ(clock.t, 65.25f);
    EXPECT_EQ(shown(texts), (std::vector<std::string>{"01", "05", "25"}));
    EXPECT_EQ(clock.minutes, "1");
    EXPECT_EQ(clock.milliseconds, "25");
    // Paused game time does not count.
    s.engine.time().setTimeScale(0);
    for (int i = 0; i < 120; ++i) s.frame();
    EXPECT_FLOAT_EQ(clock.t, 65.25f);
}

TEST(RaceClocks, FinnishDropsTheFrontZeroAndFreezesTheClock) {
    RaceScene s;
    Texts texts;
    auto& clock = makeClock<RaceTimer>(s.engine, "TimerTotal", texts);
    clock.StartCounter();
    framesUntil(s, 65.25);
    clock.Finnish();
    EXPECT_EQ(shown(texts), (std::vector<std::string>{"1", "5", "25"}));
    EXPECT_EQ(clock.minutesNumberFinal, "1");
    EXPECT_EQ(clock.secondsNumberFinal, "5");
    EXPECT_EQ(clock.millisecondsNumberFinal, "25");
    framesUntil(s, 80);
    EXPECT_EQ(shown(texts), (std::vector<std::string>{"1", "5", "25"}));
    EXPECT_FLOAT_EQ(clock.t, 65.25f);
    EXPECT_EQ(clock.secondsNumber, 5);
}

TEST(RaceClocks, LapClockShowsTheCompletedLapInTheFrameItRestarts) {
    RaceScene s;
    Texts texts;
    auto& lap = makeClock<LapTimer>(s.engine, "TimerLap", texts);
    lap.StartCounter();
    framesUntil(s, 42.5);
    s.spm->restartTimer = true;
    s.frame();  // this frame still reads the whole lap
    float lapTime = 42.5f + 1.0f / 60.0f;
    EXPECT_NEAR(lap.t, lapTime, 1e-4f);
    EXPECT_EQ(shown(texts)[1], "42");
    EXPECT_FALSE(s.spm->restartTimer);
    EXPECT_NEAR(lap.startedAt(), lapTime, 1e-4f);
    s.frame();  // and the next one counts from the restart
    EXPECT_NEAR(lap.t, 1.0f / 60.0f, 1e-4f);
    EXPECT_EQ(shown(texts), (std::vector<std::string>{"00", "00", "02"}));
}

TEST(RaceClocks, LapClockWithoutEnvironmentWritesNoTexts) {
    RaceScene s;
    Texts texts;
    auto& lap = makeClock<LapTimer>(s.engine, "TimerLap", texts);
    s.engine.find(contract::kEnvironment)->setActive(false);
    framesUntil(s, 2);
    EXPECT_EQ(texts.seconds->text, "");
    EXPECT_GT(lap.t, 1.9f);  // the reading itself was taken
}
