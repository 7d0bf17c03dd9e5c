/*
 * Checks the text format for timed input and its playback through a DeviceInputFeeder. The parsing
 * tests need no engine and look at the events and the error text. The playback test hands a parsed
 * script to the feeder and steps a HeadlessHost, so the time of each expected value is a count of
 * frames at 60 a second.
 */
#include <gtest/gtest.h>

#include "platform/core/HeadlessHost.h"
#include "platform/input/DeviceInputFeeder.h"
#include "platform/input/InputScript.h"

using namespace lap;

TEST(InputScript, ParsesTimedLinesInTimeOrder) {
    InputScript s;
    std::string err;
    ASSERT_TRUE(
        InputScript::parse("# warm-up lap\n"
                           "t=2 back\n"
                           "t=0.5   Vertical=1   press=Left,Up  # go\n"
                           "\n"
                           "t=1.5 virtual.Horizontal=-0.25 release=Left\n",
                           s, err))
        << err;
    // Three events come from the 0.5 s line, two from the 1.5 s line and one from the 2 s line,
    // although that one is written first. Events that share a time keep the order of their line:
    // Left is events[1], Up is events[2].
    ASSERT_EQ(s.events.size(), 6u);
    EXPECT_EQ(s.events[0].kind, InputScriptEvent::DeviceAxis);
    EXPECT_EQ(s.events[0].name, "Vertical");
    EXPECT_DOUBLE_EQ(s.events[0].time, 0.5);
    EXPECT_EQ(s.events[2].name, "Up");
    EXPECT_EQ(s.events[3].kind, InputScriptEvent::VirtualAxis);
    EXPECT_FLOAT_EQ(s.events[3].value, -0.25f);
    EXPECT_EQ(s.events[4].kind, InputScriptEvent::KeyUp);
    EXPECT_EQ(s.events[5].kind, InputScriptEvent::Back);
    // Lines count from 1 and the comment line counts too; sorting by time must not lose the
    // number.
    EXPECT_EQ(s.events[5].line, 2);
}

TEST(InputScript, RejectsMalformedLinesNamingThem) {
    const char* bad[] = {
        "Vertical=1",        // no time
        "t=abc Vertical=1",  // unreadable time
        "t=-1 Vertical=1",   // before the start
        "t=1",               // nothing happens
        "t=1 Vertical=2",    // out of range
        "t=1 Vertical=",     // no value
        "t=1 press=Shift",   // unknown key
        "t=1 virtual.=1",    // no axis name
        "t=1 steer",         // not a word the format knows
    };
    for (const char* line : bad) {
        InputScript s;
        // One event is put in the output beforehand, so a list that was cleared or extended shows
        // up after the failure.
        s.events.resize(1);
        std::string err;
        EXPECT_FALSE(InputScript::parse(std::string("t=0 Vertical=0\n") + line, s, err)) << line;
        EXPECT_NE(err.find("line 2"), std::string::npos) << err;
        EXPECT_EQ(s.events.size(), 1u);  // untouched
    }
}

TEST(InputScript, LoadingNamesTheFileInItsErrors) {
    InputScript s;
    std::string err;
    EXPECT_FALSE(InputScript::load("/nonexistent/race.input", s, err));
    EXPECT_NE(err.find("/nonexistent/race.input"), std::string::npos);
    // This file can be opened, so the error has to come from the parser and name a line.
    EXPECT_FALSE(InputScript::load(LAPLINE_TEST_DIR "/CMakeLists.txt", s, err));  // not a script
    EXPECT_NE(err.find("line 1"), std::string::npos) << err;
}

TEST(InputScript, PlaybackDrivesBothLayersAtTheirTimesLikeAPlayer) {
    Engine engine;
    HeadlessHost host(engine);
    host.runFrames(30);  // the script's clock starts when it is played, not at 0
    DeviceInputFeeder feeder(engine);
    Input& in = feeder.input();
    InputScript s;
    std::string err;
    ASSERT_TRUE(
        InputScript::parse("t=0 Vertical=1\n"
                           "t=0.5 press=Right\n"
                           "t=1 release=Right virtual.Horizontal=-1\n"
                           "t=1.5 back Vertical=0\n",
                           s, err));
    feeder.play(s);
    host.frame();
    // An axis set by the script jumps to its value, while a pressed key ramps at 3 units a second,
    // 0.05 a frame.
    EXPECT_FLOAT_EQ(in.deviceAxis("Vertical"), 1);
    host.runFrames(29);  // 0.5 s: Right goes down in this frame and ramps one frame's worth
    EXPECT_NEAR(in.deviceAxis("Horizontal"), 0.05f, 1e-4f);
    host.runFrames(10);
    EXPECT_NEAR(in.deviceAxis("Horizontal"), 0.55f, 1e-4f);
    host.runFrames(20);  // 1.0 s
    EXPECT_EQ(in.virtualAxis("Horizontal"), -1);
    host.runFrames(29);
    // Frame 89 since play, about 1.483 s: one frame before the back event is due.
    EXPECT_FALSE(in.backKeyDown());
    host.frame();  // 1.5 s
    EXPECT_TRUE(in.backKeyDown());
    EXPECT_EQ(in.deviceAxis("Vertical"), 0);
    EXPECT_TRUE(feeder.scriptFinished());
}
