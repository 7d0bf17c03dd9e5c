/*
 * Checks how race and lap times become the three clock texts, first on the formatting functions
 * alone and then on clocks running in a scene. A reading in seconds is split into minutes, seconds
 * and fractional hundredths, rounded with carry, and turned into texts. The scene tests connect a
 * RaceTimer or LapTimer to three Text components, advance game time by frames and read back texts
 * and clock fields. StartCounter sets the zero point; without it a clock counts from launch.
 */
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

// Returns the clock and fills texts with the components it writes to. Two clocks in one scene get
// text objects with the same names, so tests reach the texts by pointer, not by name.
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

// Stops at the first frame whose scaled time reaches the target, so the clock may land a little
// past it. With a time scale of 0 that time stands still and the loop would never end, so paused
// frames must be counted instead.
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
    EXPECT_EQ(formatF0(87.5), "88");
    EXPECT_EQ(formatF0(-0.2), "0");
    EXPECT_EQ(withFrontZero("5", 5), "05");
    EXPECT_EQ(withFrontZero("12", 12), "12");
}

TEST(ClockText, HundredthsRoundToTheNearestAndAFullHundredCarries) {
    struct Case {
        int minutes, seconds;
        float hundredths;
        ClockTriple shown;
        std::array<std::string, 3> texts;
    };
    // The rows near 99.5 test the carry: 99.598 rounds to 100, which becomes 0 hundredths and one
    // more second. At 59 seconds the carry goes on into the minutes, so 0:59 with 99.5 gives
    // 1:00:00, while 99.49 rounds down and carries nothing. Minutes do not wrap, so 99 becomes
    // 100.
    const Case cases[] = {
        {1, 5, 25, {1, 5, 25}, {"01", "05", "25"}},
        {0, 3, 64.49939f, {0, 3, 64}, {"00", "03", "64"}},
        {2, 43, 64.99939f, {2, 43, 65}, {"02", "43", "65"}},  // 163.64999 s
        {0, 0, 0.5f, {0, 0, 1}, {"00", "00", "01"}},          // halves away from zero
        {0, 0, 9.6f, {0, 0, 10}, {"00", "00", "10"}},    // the front "0" goes by the digits shown
        {0, 5, 99.598f, {0, 6, 0}, {"00", "06", "00"}},  // 5.99598 s
        {0, 59, 99.5f, {1, 0, 0}, {"01", "00", "00"}},
        {99, 59, 99.7f, {100, 0, 0}, {"100", "00", "00"}},
        {0, 59, 99.49f, {0, 59, 99}, {"00", "59", "99"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minutes << " " << c.seconds << " " << c.hundredths);
        ClockTriple t = clockTriple(c.minutes, c.seconds, c.hundredths);
        EXPECT_EQ(t, c.shown);
        EXPECT_EQ(clockTexts(t), c.texts);
    }
    EXPECT_EQ(clockTexts({1, 6, 0}, false), (std::array<std::string, 3>{"1", "6", "0"}));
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
        auto texts = clockTexts(clockTriple(r.minutes, r.seconds, r.hundredths));
        EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.end()), c.texts);
    }
    // A full 100 is capped to 99, while 99.99 passes through unrounded.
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
    // The start is the scaled time at the call, so at 66.25 s the clock reads 66.25 - 1 = 65.25 s.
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

TEST(RaceClocks, AReadingJustShortOfASecondShowsTheNextSecond) {
    // A window's frame times land anywhere: 359 frames of 16,667 us and one of 12,527 us
    // end at 5.99598 s.
    RaceScene s;
    Texts race, lap;
    makeClock<RaceTimer>(s.engine, "TimerTotal", race);
    makeClock<LapTimer>(s.engine, "TimerLap", lap);
    // 359 x 16667 + 12527 = 5995980 us. The split gives 5 s and 99.598 hundredths, which must
    // carry to 6 s on both clocks.
    for (int i = 0; i < 359; ++i) s.engine.frame(16667);
    s.engine.frame(12527);
    ASSERT_EQ(s.engine.time().scaledMicros(), 5995980);
    EXPECT_EQ(shown(race), (std::vector<std::string>{"00", "06", "00"}));
    EXPECT_EQ(shown(lap), (std::vector<std::string>{"00", "06", "00"}));
}

TEST(RaceClocks, FinnishDropsTheFrontZeroAndFreezesTheClock) {
    RaceScene s;
    Texts texts;
    auto& clock = makeClock<RaceTimer>(s.engine, "TimerTotal", texts);
    clock.StartCounter();
    framesUntil(s, 65.25);
    // The texts change within the call, before another frame runs. Later frames leave them and t
    // alone, even at 80 s of game time.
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
    // Requests a lap restart. The next frame first takes its reading, 42.5 s plus one frame, then
    // moves the start to the previous reading and clears the flag. The frame after that reads 2/60
    // = 0.0333 s, shown as 3 hundredths.
    s.spm->restartTimer = true;
    s.frame();  // this frame still reads the whole lap
    float lapTime = 42.5f + 1.0f / 60.0f;
    EXPECT_NEAR(lap.t, lapTime, 1e-4f);
    EXPECT_EQ(shown(texts)[1], "42");
    EXPECT_FALSE(s.spm->restartTimer);
    // The lap the finish line recorded ended at the previous frame's reading; the new one
    // starts there, so no frame is lost between laps.
    EXPECT_EQ(lap.startedAt(), 42.5f);
    s.frame();
    EXPECT_NEAR(lap.t, 2.0f / 60.0f, 1e-4f);
    EXPECT_EQ(shown(texts), (std::vector<std::string>{"00", "00", "03"}));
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
