#pragma once
// A script of menu actions played headless, as a player would: it taps buttons by their
// object name (through the interface's hit testing, so a covered or inert button cannot be
// pressed), waits, presses the back key, lets the autopilot drive, and checks texts.
//
//   # comment
//   wait 1.5                  seconds of game
//   press PlayButton          tap the button on the active object so named
//   until scene Race_02 30    wait (at most 30 s) until that scene is loaded
//   until visible StartButton 10
//   until finish 600          the race's result panel is shown
//   autopilot 0.8             the autopilot drives the player's car in this race
//   back                      the back key goes down in the next frame
//   expect text BestLapMinutes 01    a text element's text
//   expect record HasEndedRace02ATime 1   a stored record (int or float key)
//
// Unknown lines are reported with their number before anything runs.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lap {

class Engine;
class HeadlessHost;
class DeviceInputFeeder;

struct FlowStep {
    int line = 0;
    std::string verb;  // wait, press, until, autopilot, back, expect
    std::vector<std::string> args;
    double seconds = 0;  // wait / until limit
};

struct FlowScript {
    std::vector<FlowStep> steps;
    static bool parse(std::string_view text, FlowScript& out, std::string& error);
    static bool load(const std::string& path, FlowScript& out, std::string& error);
};

struct FlowResult {
    bool ok = true;
    std::string failure;  // "line N: ..." when a step failed
    int stepsDone = 0;
};

class FlowCamera;

FlowResult runFlow(Engine& engine, HeadlessHost& host, DeviceInputFeeder& devices,
                   const FlowScript& script, const std::string& dataDir, uint64_t seed,
                   FlowCamera* camera = nullptr);

}  // namespace lap
