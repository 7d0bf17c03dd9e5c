/*
 * Parses argument lists without starting a game, checking that a good line fills the options and
 * that bad ones give a short, telling error.
 */
#include <gtest/gtest.h>

#include "app/Options.h"

using namespace lap;

TEST(Options, ARaceFromTheCommandLine) {
    ParseResult r =
        parseOptions({"--headless", "--circuit", "3", "--car", "2", "--autopilot", "--seed", "9",
                      "--until", "finish", "--data-dir", "/tmp/x", "--report", "-"});
    // An empty error is the sign of success; the options are worth reading only after that.
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.headless);
    EXPECT_EQ(r.options.circuit, 3);
    EXPECT_EQ(r.options.car, 2);
    EXPECT_TRUE(r.options.autopilot);
    EXPECT_EQ(r.options.seed, 9u);
    EXPECT_EQ(r.options.report, "-");
}

// Pairs arguments with a fragment the error must contain, so the rest of the wording may change.
// Some cases fail on a single value, others because an option lacks a companion.
TEST(Options, BadValuesGiveOneClearLine) {
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    } cases[] = {
        {{"--frames"}, "needs a value"},
        {{"--frames", "-3"}, "--frames"},
        {{"--circuit", "1"}, "--circuit must be 2"},
        {{"--car", "3"}, "--car must be 0, 1 or 2"},
        {{"--autopilot-skill", "1.5"}, "0 to 1"},
        {{"--until", "lunch"}, "only knows 'finish'"},
        {{"--headless", "--until", "finish"}, "needs a race"},
        {{"--screenshot", "a.png"}, "needs --frames"},
        {{"--size", "12x"}, "WIDTHxHEIGHT"},
        {{"--quality", "5"}, "--quality"},
        {{"--wat"}, "unknown option '--wat'"},
    };
    for (const Case& c : cases) {
        ParseResult r = parseOptions(c.args);
        // A bad value that was accepted leaves the error empty, and the fragment is then not
        // found.
        EXPECT_NE(r.error.find(c.mentions), std::string::npos) << c.args[0] << ": " << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos);
    }
}
