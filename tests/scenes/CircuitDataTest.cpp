/*
 * Checks that circuit files are read completely and that a bad one is refused with an error naming
 * its source, line and field. Most tests start from one valid text, kValid; the error cases change
 * a piece of it, parse the result and compare the CircuitDataError with what that change should
 * cause. Expected lines are found by searching the changed text, so they stay right when an edit
 * adds or removes lines. The remaining tests load from disk, covering an absent file, a file
 * rewritten between loads and the circuits the game ships with.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>

#include "scenes/circuit/CircuitData.h"

using namespace lap;

namespace {

// A small valid circuit: a circle of radius 70 m driven clockwise, one field per line so
// that a test can tell on which line a problem sits.
const std::string kValid = R"({
  "name": "Race_Test",
  "title": "Test Ring",
  "cars": 3,
  "laps": 3,
  "checkpoints": 8,
  "road": { "width": 10, "runoff": 5 },
  "centreLine": [
    { "x": 70, "z": 0, "height": 0 },
    { "x": 60.62, "z": -35 },
    { "x": 35, "z": -60.62 },
    { "x": 0, "z": -70, "height": 0.5 },
    { "x": -35, "z": -60.62 },
    { "x": -60.62, "z": -35 },
    { "x": -70, "z": 0 },
    { "x": -60.62, "z": 35 },
    { "x": -35, "z": 60.62, "height": 0 },
    { "x": 0, "z": 70, "line": 2 },
    { "x": 35, "z": 60.62, "height": 0 },
    { "x": 60.62, "z": 35 }
  ],
  "grid": {
    "playerSlot": 4,
    "opponentSlots": [0, 1, 2, 3]
  }
})";

// Changes the first occurrence only, so the search text must be specific enough to hit the
// intended place. If it isn't found, the test is marked as failed and the text comes back
// unchanged.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Lines count from 1: the result is one more than the number of line breaks before the first
// match, or -1 when there is no match.
int lineOf(const std::string& text, const std::string& needle) {
    size_t at = text.find(needle);
    if (at == std::string::npos) return -1;
    return 1 + int(std::count(text.begin(), text.begin() + long(at), '\n'));
}

// One deliberate mistake in kValid and the error it must cause. The change is a plain text
// replacement, so it can break the JSON itself as well as a value.
struct BadFile {
    const char* what;
    std::string from, to;
    // Empty when the error belongs to no single field, as with broken JSON or a name given twice.
    std::string field;     // expected field path
    std::string lineText;  // the expected line is the one holding this text (empty: no line)
    std::string phrase;    // part of the message
    std::string from2 = {}, to2 = {};  // a second change, when one is not enough
};

// A case is named by what is wrong with it (in test names and messages alike), never by
// the bytes of its fields.
void PrintTo(const BadFile& b, std::ostream* os) {
    *os << b.what;
}

// Holds no state of its own; it only gives the parameterised test below a suite to be instantiated
// under.
class CircuitDataErrors : public testing::TestWithParam<BadFile> {};

}  // namespace

TEST(CircuitData, ValidFileReadsEveryField) {
    CircuitData c = parseCircuitData(kValid, "test.json");
    EXPECT_EQ(c.name, "Race_Test");
    EXPECT_EQ(c.cars, 3);
    EXPECT_EQ(c.checkpoints, 8);
    EXPECT_FLOAT_EQ(c.roadWidth, 10);
    ASSERT_EQ(c.centreLine.size(), 12u);
    EXPECT_TRUE(c.centreLine[0].height.has_value());
    // An absent height must stay distinguishable from a height of 0, otherwise the point would be
    // pinned to the ground.
    EXPECT_FALSE(c.centreLine[1].height.has_value());  // interpolated later
    EXPECT_FLOAT_EQ(c.centreLine[9].line, 2);
    EXPECT_EQ(c.controlPointLines[3], lineOf(kValid, "\"x\": 0, \"z\": -70"));
    EXPECT_EQ(c.grid.playerSlot, 4);
    EXPECT_EQ(c.grid.opponentSlots, (std::vector<int>{0, 1, 2, 3}));
}

TEST_P(CircuitDataErrors, NameTheLineAndTheField) {
    const BadFile& b = GetParam();
    std::string text = replaced(kValid, b.from, b.to);
    // Applied to the text already changed once, so its search text must still be there after the
    // first change.
    if (!b.from2.empty()) text = replaced(text, b.from2, b.to2);
    try {
        parseCircuitData(text, "bad.json");
        FAIL() << b.what << ": accepted";
    } catch (const CircuitDataError& e) {
        EXPECT_EQ(e.source, "bad.json");
        EXPECT_EQ(e.field, b.field) << e.what();
        // Searched in the final text, not in kValid. The crest case, for instance, inserts a line
        // above "road", which moves each control point down by one. A result of 0 (no line
        // expected) skips the line check.
        int expected = b.lineText.empty() ? 0 : lineOf(text, b.lineText);
        if (expected > 0) {
            EXPECT_EQ(e.line, expected) << e.what();
        }
        EXPECT_NE(std::string(e.what()).find(b.phrase), std::string::npos) << e.what();
        // rfind with position 0 can only match at the very start, so this tests that the message
        // begins with the source name.
        EXPECT_EQ(std::string(e.what()).rfind("bad.json:", 0), 0u) << e.what();
    }
}

// Each case breaks one rule and is otherwise valid, so that the intended check is the one that
// reports. Some numbers: the doubled point lies about 0.36 m from (70, 0), under the 1 m minimum;
// 40 checkpoints on a lap of roughly 440 m stand 11 m apart, too close for the grid to fit before
// the first. A missing comma is reported on the line after it, where the parser meets the
// unexpected text.
INSTANTIATE_TEST_SUITE_P(
    BadFiles, CircuitDataErrors,
    testing::Values(
        BadFile{"not JSON", "\"laps\": 3,", "\"laps\": 3", "", "\"checkpoints\"", "column"},
        BadFile{"text for a number", "\"width\": 10", "\"width\": \"ten\"", "road.width", "\"ten\"",
                "must be a number, not text"},
        BadFile{"out of range", "\"width\": 10", "\"width\": 30", "road.width", "\"width\": 30",
                "between 6 and 20"},
        BadFile{"fraction for a count", "\"laps\": 3", "\"laps\": 2.5", "laps", "\"laps\": 2.5",
                "whole number"},
        BadFile{"misspelt field", "\"runoff\": 5", "\"runof\": 5", "road.runof", "\"runof\"",
                "unknown field"},
        BadFile{"missing field", "  \"laps\": 3,\n", "", "laps", "", "is missing"},
        BadFile{"field given twice", "\"cars\": 3,", "\"cars\": 3,\n  \"cars\": 5,", "",
                "\"cars\": 5", "given twice"},
        BadFile{"four cars", "\"cars\": 3", "\"cars\": 4", "cars", "\"cars\": 4", "3 or 5 cars"},
        BadFile{"racing line off the road", "\"line\": 2", "\"line\": 4.5", "centreLine[9].line",
                "\"line\": 4.5", "between"},
        BadFile{"control point doubled", "{ \"x\": 60.62, \"z\": -35 }",
                "{ \"x\": 70.2, \"z\": 0.3 }", "centreLine[1]", "\"x\": 70.2", "1 m apart"},
        BadFile{"opponent on the player's slot", "[0, 1, 2, 3]", "[0, 1, 2, 4]",
                "grid.opponentSlots[3]", "\"opponentSlots\"", "already taken"},
        BadFile{"three opponents", "[0, 1, 2, 3]", "[0, 1, 2]", "grid.opponentSlots",
                "\"opponentSlots\"", "needs 4 slots"},
        BadFile{"grid past the first checkpoint", "\"checkpoints\": 8", "\"checkpoints\": 40",
                "grid", "", "beyond the first checkpoint"},
        BadFile{"a crest that launches cars", "{ \"x\": 0, \"z\": 70, \"line\": 2 }",
                "{ \"x\": 0, \"z\": 70, \"line\": 2, \"height\": 4 }", "centreLine[9]",
                "\"height\": 4", "crest too sharp", "\"road\"",
                "\"smoothing\": { \"height\": 8 },\n  \"road\""},
        BadFile{"a hairpin tighter than the road", "{ \"x\": -35, \"z\": 60.62,",
                "{ \"x\": -2, \"z\": 63,", "centreLine[8]", "\"x\": -2", "corner too tight"}),
    [](const testing::TestParamInfo<BadFile>& i) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "not JSON"
        // becomes "not_JSON". Two descriptions must not become the same name.
        std::string n = i.param.what;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(CircuitData, TrackThatRunsIntoItselfIsRefused) {
    // A peanut: the middle of its two long sides come within 19 m, too close for two sets
    // of run-off and barriers.
    std::string text = R"({ "name": "P", "title": "P", "cars": 3, "laps": 3, "checkpoints": 8,
      "road": { "width": 10, "runoff": 5 },
      "centreLine": [
        { "x": 0, "z": 0 }, { "x": 60, "z": -5 }, { "x": 120, "z": -5 }, { "x": 180, "z": 0 },
        { "x": 205, "z": 30 }, { "x": 180, "z": 60 }, { "x": 120, "z": 14 }, { "x": 60, "z": 14 },
        { "x": 0, "z": 60 }, { "x": -25, "z": 30 }
      ],
      "grid": { "playerSlot": 4, "opponentSlots": [0, 1, 2, 3] } })";
    // The sides are 19 m apart, from z = -5 to z = 14, while each needs 5 m of half road and 5 m
    // of run-off towards the other: 20 m before any barrier.
    try {
        parseCircuitData(text, "peanut.json");
        FAIL() << "accepted";
    } catch (const CircuitDataError& e) {
        EXPECT_NE(std::string(e.what()).find("comes within"), std::string::npos) << e.what();
        // The prefix is 11 characters long, which is where the index is read from below; the
        // number ends at the closing bracket.
        EXPECT_EQ(e.field.rfind("centreLine[", 0), 0u) << e.what();
        // Four control points to a line, from line 4.
        int k = std::stoi(e.field.substr(11));
        // Which of the close points is named is left open, so the line is worked out from its
        // index. Point 6, (120, 14), gives 4 + 6 / 4 = 5.
        EXPECT_EQ(e.line, 4 + k / 4) << e.what();
    }
}

TEST(CircuitData, MissingFileIsReportedByName) {
    try {
        loadCircuitFile("/nonexistent/circuit09.json");
        FAIL();
    } catch (const CircuitDataError& e) {
        // The source is the bare file name, without its directory.
        EXPECT_EQ(e.source, "circuit09.json");
        EXPECT_NE(std::string(e.what()).find("cannot be opened"), std::string::npos);
    }
}

TEST(CircuitData, AFileChangedOnDiskIsReadAfresh) {
    // Loading the same file again gives what it holds now, not what it held before.
    std::string dir = ::testing::TempDir();
    // The process id keeps test processes running at the same time from overwriting each other's
    // file.
    std::string path = dir + "/circuit-reload-" + std::to_string(getpid()) + ".json";
    // The stream is a temporary, destroyed at the end of the statement, so the text is flushed and
    // the file closed before the next load.
    auto write = [&](const std::string& text) { std::ofstream(path, std::ios::binary) << text; };
    std::string wider = kValid;
    const std::string from = "\"width\": 10";
    wider.replace(wider.find(from), from.size(), "\"width\": 12");
    write(kValid);
    EXPECT_EQ(loadCircuitFile(path).roadWidth, 10);
    EXPECT_EQ(loadCircuitFile(path).roadWidth, 10);
    write(wider);
    EXPECT_EQ(loadCircuitFile(path).roadWidth, 12);
    // A failed load must neither fall back on the earlier contents nor spoil the load after it.
    write("{");
    EXPECT_THROW(loadCircuitFile(path), CircuitDataError);
    write(kValid);
    EXPECT_EQ(loadCircuitFile(path).roadWidth, 10);
    std::remove(path.c_str());
}

TEST(CircuitData, ShippedCircuitsLoadByCircuitNumber) {
    // The loader's numbers are one higher than those in the names: 2 is Race_01 and 3 is Race_02.
    CircuitData one = loadCircuit(2), two = loadCircuit(3);
    EXPECT_EQ(one.name, "Race_01");
    EXPECT_EQ(two.name, "Race_02");
    EXPECT_EQ(one.cars, 3);
    EXPECT_EQ(two.cars, 5);
    EXPECT_EQ(one.laps, 3);
    EXPECT_EQ(two.laps, 3);
    // Tighter limits than the parser's own, which accepts road widths from 6 to 20.
    for (const CircuitData* c : {&one, &two}) {
        EXPECT_GE(c->roadWidth, 9);
        EXPECT_LE(c->roadWidth, 12);
        EXPECT_GE(c->checkpoints, 8);
        EXPECT_LE(c->checkpoints, 12);
    }
}
