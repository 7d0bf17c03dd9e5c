// The rescue as a player meets it: the game in a real window on the X display (the suite
// runs under a virtual one), driven by an input script through the keyboard's path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "../support/RunProgram.h"
#include "../support/TempDir.h"

using namespace lap::test;
namespace fs = std::filesystem;

namespace {

// The player's car as the race report left it after `frames` frames of the script.
nlohmann::json playerAfter(const TempDir& t, int frames, std::string& err) {
    const fs::path report = t.path / ("report-" + std::to_string(frames) + ".json");
    ProgramRun run =
        runProgram(LAPLINE_PROGRAM,
                   {"--circuit", "2", "--car", "0", "--input-script", (t.path / "drive").string(),
                    "--frames", std::to_string(frames), "--fixed-step", "--no-vsync", "--windowed",
                    "--size", "480x270", "--report", report.string(), "--data-dir",
                    (t.path / ("data-" + std::to_string(frames))).string(), "--log-level", "error"},
                   {{"SDL_VIDEODRIVER", "x11"}});
    err = run.err;
    if (run.status != 0) return nullptr;
    std::ifstream in(report);
    nlohmann::json r = nlohmann::json::parse(in);
    nlohmann::json car = r["carStates"][0];
    car["rescues"] = r["rescues"][0];
    return car;
}

}  // namespace

// Off the start at full lock into the tyre wall, then R: two seconds later the car stands
// on the road facing the way of the race.
TEST(WindowRescue, TheRescueKeyPutsTheCarFromTheBarrierBackOnTheRoadWithinTwoSeconds) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (the suite runs under xvfb-run)";
    TempDir t;
    std::ofstream(t.path / "drive") << "t=4.5 press=Up,Right\n"
                                       "t=7 release=Right\n"
                                       "t=11 release=Up\n"
                                       "t=11.5 rescue\n";
    std::string err;
    // Just before the rescue key goes down (at 11.5 s, frame 690): against the barrier.
    nlohmann::json stuck = playerAfter(t, 684, err);
    ASSERT_FALSE(stuck.is_null()) << err;
    EXPECT_GT(stuck["fromCentre"].get<float>(), 4.0f) << stuck.dump();
    EXPECT_GT(stuck["offHeading"].get<float>(), 30.0f) << stuck.dump();
    EXPECT_EQ(stuck["rescues"], 0);
    // Two seconds of play later.
    nlohmann::json back = playerAfter(t, 690 + 120, err);
    ASSERT_FALSE(back.is_null()) << err;
    EXPECT_EQ(back["rescues"], 1);
    EXPECT_LT(back["fromCentre"].get<float>(), 1.5f) << back.dump();
    EXPECT_LT(back["offHeading"].get<float>(), 5.0f) << back.dump();
}
