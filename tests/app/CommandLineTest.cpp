// The game as a tester scripts it: the program itself, run with bad requests, moved
// away from its data, and driving races headless and in a window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>

#include "../support/RunProgram.h"
#include "../support/TempDir.h"

using namespace lap::test;
namespace fs = std::filesystem;

namespace {

const std::string kGame = LAPLINE_PROGRAM;
const fs::path kAssets = fs::path(LAPLINE_SOURCE_DIR) / "assets";

// A window's environment: the offscreen video driver, so no display is needed.
std::map<std::string, std::string> windowEnv() {
    return {{"SDL_VIDEODRIVER", "offscreen"}};
}

void write(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

std::string read(const fs::path& p) {
    return readFile(p);
}

// A copy of the game's data with the first height at or after line 57 of the second
// circuit turned into text; returns that line's number.
int breakACircuit(const fs::path& dir) {
    fs::copy(kAssets, dir, fs::copy_options::recursive);
    std::istringstream in(read(dir / "circuits" / "circuit02.json"));
    std::string text, line;
    int n = 0, broken = 0;
    while (std::getline(in, line)) {
        ++n;
        static const std::regex height(R"("height":\s*-?[0-9.]+)");
        if (!broken && n >= 57 && std::regex_search(line, height)) {
            line = std::regex_replace(line, height, "\"height\": \"high\"",
                                      std::regex_constants::format_first_only);
            broken = n;
        }
        text += line + "\n";
    }
    write(dir / "circuits" / "circuit02.json", text);
    return broken;
}

}  // namespace

TEST(CommandLine, EveryBadRequestEndsWithOneLineAndItsStatus) {
    TempDir t;
    const std::string dir = t.path.string(), missing = dir + "/no/such/folder/file";
    write(t.path / "empty.flow", "# nothing but a comment\n");
    write(t.path / "garbage.script", "\x1b[2J\x1b]0;owned\x07 \xff\xfe t=1\n");
    TempDir brokenData;
    fs::remove(brokenData.path);
    int brokenLine = breakACircuit(brokenData.path);
    ASSERT_GT(brokenLine, 0);
    const std::string noDisplay = "";  // removes the variable

    struct Case {
        std::vector<std::string> args;
        int status;
        std::string says;  // part of the one line
        std::map<std::string, std::string> env = {};
    } cases[] = {
        {{"--seed", "-3"},
         2,
         "--seed must be a whole number from 0 to 18446744073709551615, not '-3'"},
        {{"--seed", "18446744073709551616"}, 2, "from 0 to 18446744073709551615"},
        {{"--frames", "-5"}, 2, "--frames must be a whole number from 0 to 1000000000, not '-5'"},
        {{"--size", "159x120"}, 2, "--size must be from 160x120 to 8192x8192"},
        {{"--size", "1280x8193"}, 2, "height 120 to 8192"},
        {{"--autopilot-skill", "nan"},
         2,
         "--autopilot-skill must be a number from 0 to 1, not 'nan'"},
        {{"--autopilot-skill", "inf"}, 2, "from 0 to 1, not 'inf'"},
        {{"--autopilot-skill", "1e999"}, 2, "from 0 to 1"},
        {{"--autopilot-skill", "-0.1"}, 2, "from 0 to 1"},
        {{"--quality", "3"}, 2, "--quality must be 0 (MEDIUM), 1 (HIGHT) or 2 (ULTRA)"},
        {{"--scene", "Nowhere"},
         2,
         "--scene must be one of Start (0), MainMenu (1), Race_01 (2), Race_02 (3), Loading (4)"},
        {{"--config", missing}, 2, "--config: " + missing + ": cannot be read"},
        {{"--config", dir}, 2, "is a folder, not a settings file"},
        {{"--headless", "--flow", dir}, 2, "is a folder, not a script"},
        {{"--headless", "--flow", dir + "/empty.flow"}, 2, "has no steps"},
        {{"--headless", "--input-script", dir + "/garbage.script"},
         2,
         "got '\\x1b[2J\\x1b]0;owned\\x07'"},
        {{"--headless", "--circuit", "2", "--report", missing},
         2,
         "--report '" + missing + "': cannot be written"},
        {{"--headless", "--circuit", "2", "--report", dir}, 2, "is a folder"},
        {{"--circuit", "2", "--frames", "5", "--screenshot", missing}, 2, "--screenshot"},
        {{"--headless", "--circuit", "2", "--audio-wave", missing}, 2, "--audio-wave"},
        {{"--\x1b[2Jwipe"}, 2, "unknown option '--\\x1b[2Jwipe'"},
        {{std::string(300, 'x')}, 2, "xxx...'"},
        {{"--frames", "1"},
         1,
         "no display to open a window on",
         {{"DISPLAY", noDisplay}, {"WAYLAND_DISPLAY", noDisplay}}},
        {{"--headless", "--circuit", "2"},
         1,
         "cars.json: the game's data is not in LAPLINE_ASSETS=" + missing,
         {{"LAPLINE_ASSETS", missing}}},
        {{"--headless", "--circuit", "3", "--autopilot", "--until", "finish"},
         1,
         "circuit02.json:" + std::to_string(brokenLine) + ": centreLine[",
         {{"LAPLINE_ASSETS", brokenData.path.string()}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        std::map<std::string, std::string> env = c.env;
        env.emplace("XDG_DATA_HOME", dir + "/data");
        env.emplace("XDG_CONFIG_HOME", dir + "/config");
        ProgramRun run = runProgram(kGame, c.args, env);
        EXPECT_EQ(run.signal, 0) << "ended by a signal";
        EXPECT_EQ(run.status, c.status) << run.err;
        std::vector<std::string> lines = run.errLines();
        ASSERT_EQ(lines.size(), 1u) << run.err;
        EXPECT_EQ(lines[0].rfind("lapline: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
        EXPECT_LT(lines[0].size(), 400u);
        EXPECT_EQ(run.err.find('\x1b'), std::string::npos)
            << "raw control bytes reached the terminal";
        EXPECT_EQ(run.out, "");
    }
    EXPECT_FALSE(fs::exists(missing));
}

TEST(CommandLine, ABadCircuitFileIsNamedByLineAndField) {
    TempDir data;
    fs::remove(data.path);
    int line = breakACircuit(data.path);
    ProgramRun run =
        runProgram(kGame, {"--headless", "--circuit", "3", "--autopilot", "--until", "finish"},
                   {{"LAPLINE_ASSETS", data.path.string()}});
    EXPECT_EQ(run.status, 1);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(
        run.err, m,
        std::regex(
            R"(lapline: circuit02\.json:(\d+): centreLine\[\d+\]\.height: must be a number, not text\n)")))
        << run.err;
    EXPECT_EQ(std::stoi(m[1]), line);
}

TEST(CommandLine, AGarbageSettingsFileIsReportedBrieflyAndEscaped) {
    TempDir t;
    std::string garbage;
    for (int i = 0; i < 200; ++i) garbage += "\x1b[31m\x01key" + std::to_string(i) + "\xff = 1\n";
    write(t.path / "config", garbage);
    ProgramRun run =
        runProgram(kGame, {"--headless", "--frames", "1", "--config", (t.path / "config").string(),
                           "--data-dir", (t.path / "data").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos);
    EXPECT_NE(run.err.find("unknown setting '\\x1b[31m\\x01key0\\xff'"), std::string::npos)
        << run.err;
    EXPECT_LT(run.errLines().size(), 12u) << run.err;
}

TEST(CommandLine, FramesStopAHeadlessRaceAndItsReportTellsTheStateThen) {
    TempDir t;
    const fs::path report = t.path / "report.json";
    ProgramRun run =
        runProgram(kGame, {"--headless", "--circuit", "3", "--autopilot", "--frames", "600",
                           "--report", report.string(), "--data-dir", (t.path / "data").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    nlohmann::json r = nlohmann::json::parse(read(report));
    EXPECT_EQ(r["frames"], 600);
    EXPECT_EQ(r["finished"], false);
    EXPECT_TRUE(r["place"].is_null());
    EXPECT_GT(r["raceTime"].get<double>(), 1.0) << "the countdown is over and the clock runs";
    EXPECT_EQ(r["cars"], 5);
    EXPECT_FALSE(r.contains("failure"));

    // Asked to finish within too few frames: the report still comes, with the reason.
    run = runProgram(kGame, {"--headless", "--circuit", "2", "--autopilot", "--until", "finish",
                             "--frames", "60", "--report", "-", "--data-dir",
                             (t.path / "data").string(), "--log-level", "off"});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(nlohmann::json::parse(run.out)["failure"],
              "the race did not finish within 60 frames");
    EXPECT_EQ(run.err,
              "lapline: the race could not finish: the race did not finish within 60 frames\n");
}

TEST(RunAnywhere, AfterTheSourceTreeMoved) {
    // The program of a build folder finds the clone's data by where it sits, so a renamed
    // clone keeps working; a program whose clone lost its data says so in one line.
    TempDir t;
    fs::path rel = fs::path(LAPLINE_SOURCE_DIR).lexically_relative(fs::path(kGame).parent_path());
    // The same layout under another name: the build folder as deep below the copy's root
    // as the program sits below the source tree's parent folders.
    fs::path buildDir = t.path / "renamed";
    for (const auto& part : rel)
        if (part == "..") buildDir /= "b";
    fs::path root = (buildDir / rel).lexically_normal();
    fs::create_directories(buildDir);
    fs::copy_file(kGame, buildDir / "lapline");
    const std::string data = (t.path / "data").string();

    ProgramRun lost =
        runProgram((buildDir / "lapline").string(), {"--headless", "--circuit", "2", "--autopilot"},
                   {{"LAPLINE_ASSETS", ""}});
    EXPECT_EQ(lost.signal, 0);
    EXPECT_EQ(lost.status, 1);
    EXPECT_EQ(lost.err, "lapline: cars.json: the game's data is not found (looked in " +
                            (buildDir / ".." / "share" / "lapline").lexically_normal().string() +
                            ", " + (root / "assets").string() +
                            "); set LAPLINE_ASSETS=DIR to the folder that holds it\n");

    fs::create_directories(root);
    fs::copy(kAssets, root / "assets", fs::copy_options::recursive);
    ProgramRun found = runProgram((buildDir / "lapline").string(),
                                  {"--headless", "--circuit", "2", "--autopilot", "--frames", "120",
                                   "--report", "-", "--data-dir", data, "--log-level", "debug"},
                                  {{"LAPLINE_ASSETS", ""}});
    EXPECT_EQ(found.status, 0) << found.err;
    EXPECT_NE(found.err.find("game data: " + (root / "assets").string()), std::string::npos)
        << found.err;
    EXPECT_EQ(nlohmann::json::parse(found.out)["frames"], 120);
}

TEST(CommandLine, AWindowOnTheFixedStepDrivesTheSameRaceAsHeadless) {
    TempDir t;
    const fs::path windowed = t.path / "window.json", headless = t.path / "headless.json";
    const std::vector<std::string> race = {"--circuit", "2",        "--autopilot", "--seed",
                                           "3",         "--frames", "400"};
    auto with = [&](std::vector<std::string> more, const fs::path& report, const char* data) {
        std::vector<std::string> args = race;
        args.insert(args.end(), more.begin(), more.end());
        for (const std::string& a : std::vector<std::string>{
                 "--report", report.string(), "--data-dir", (t.path / data).string()})
            args.push_back(a);
        return args;
    };
    ProgramRun w =
        runProgram(kGame, with({"--no-vsync", "--fixed-step", "--size", "320x180"}, windowed, "w"),
                   windowEnv());
    ASSERT_EQ(w.status, 0) << w.err;
    ProgramRun h = runProgram(kGame, with({"--headless"}, headless, "h"));
    ASSERT_EQ(h.status, 0) << h.err;
    nlohmann::json rw = nlohmann::json::parse(read(windowed)),
                   rh = nlohmann::json::parse(read(headless));
    EXPECT_EQ(rw["frames"], 400);
    EXPECT_EQ(rw["carStates"], rh["carStates"]);
    EXPECT_EQ(rw["stateHash"], rh["stateHash"]) << "drawn frames leave the simulation as it was";
}

TEST(CommandLine, AWindowedRaceStopsWhereAskedAndWritesItsReportAndSound) {
    TempDir t;
    const fs::path report = t.path / "report.json", wave = t.path / "race.wav";
    ProgramRun run = runProgram(kGame,
                                {"--circuit", "2", "--autopilot", "--frames", "120", "--no-vsync",
                                 "--size", "320x180", "--report", report.string(), "--audio-wave",
                                 wave.string(), "--data-dir", (t.path / "data").string()},
                                windowEnv());
    ASSERT_EQ(run.status, 0) << run.err;
    nlohmann::json r = nlohmann::json::parse(read(report));
    EXPECT_EQ(r["frames"], 120);
    EXPECT_EQ(r["cars"], 3);
    // 22,050 samples a second of 16-bit mono after a 44-byte header; real frame times make
    // the length that of the run, at least the capped first frame's sixtieth of a second.
    ASSERT_TRUE(fs::exists(wave));
    EXPECT_GT(fs::file_size(wave), 44u + 2 * 22050 / 60);

    // Asked to finish: a window that stops at its frame limit first ends with status 3
    // and still reports.
    run = runProgram(kGame,
                     {"--circuit", "2", "--autopilot", "--until", "finish", "--frames", "30",
                      "--no-vsync", "--size", "320x180", "--report", report.string(), "--data-dir",
                      (t.path / "data").string(), "--log-level", "off"},
                     windowEnv());
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_EQ(nlohmann::json::parse(read(report))["failure"],
              "the race did not finish within 30 frames");
}

// A menu script plays in a window at the window's pace: it presses the menus' buttons, and
// the report times the way from START RACE to the race. A step that fails ends the run
// with status 3 and names its line.
TEST(CommandLine, AMenuScriptPlaysInAWindowAndTheReportTimesStartRace) {
    TempDir t;
    const fs::path report = t.path / "report.json", flow = t.path / "start-race.flow";
    write(flow,
          "until visible StartButton 10\nwait 1.2\npress StartButton\nuntil scene MainMenu 10\n"
          "wait 1.2\npress PlayButton\npress CarContinue\npress StartButton\n"
          "until scene Race_01 20\nwait 0.5\n");
    ProgramRun run = runProgram(
        kGame,
        {"--flow", flow.string(), "--no-vsync", "--size", "640x360", "--report", report.string(),
         "--data-dir", (t.path / "data").string(), "--log-level", "off"},
        windowEnv());
    ASSERT_EQ(run.status, 0) << run.err;
    nlohmann::json r = nlohmann::json::parse(read(report));
    ASSERT_TRUE(r.contains("startRaceToRaceMs")) << r.dump();
    double toRace = r["startRaceToRaceMs"], toUncovered = r["startRaceToUncoveredRaceMs"];
    // The menu's cover lasts 0.4 s of game time and the loading screen waits 6.5 s, which no
    // frame can shorten; the race's opening lasts 0.2 s more, of which the race's first
    // frame may already count one capped frame (0.1 s) if loading stalled it.
    EXPECT_GT(toRace, 400 + 6500);
    EXPECT_GT(toUncovered, toRace + 100);

    write(flow, "wait 0.1\npress NoSuchButton\n");
    run = runProgram(kGame,
                     {"--flow", flow.string(), "--scene", "MainMenu", "--no-vsync", "--size",
                      "320x180", "--data-dir", (t.path / "data").string(), "--log-level", "off"},
                     windowEnv());
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.err.find("line 2: no active object named 'NoSuchButton'"), std::string::npos)
        << run.err;
}
