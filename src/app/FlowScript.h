#pragma once
// A script of menu actions played as a player would: it taps buttons by their object name
// (through the interface's hit testing, so a covered or inert button cannot be pressed),
// waits, presses the back key, lets the autopilot drive, and checks texts. It plays headless
// at 60 frames per second, or in a window at the window's own pace.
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
#include <functional>
#include <optional>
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
class UiSystem;

// Plays a script one frame at a time, so that a headless host or a window can drive it.
// Waits count the frames' unscaled time: at 60 frames per second, "wait 1" is 60 frames.
class FlowPlayer {
public:
    FlowPlayer(Engine& engine, UiSystem& ui, DeviceInputFeeder& devices, const FlowScript& script,
               std::string dataDir, uint64_t seed, FlowCamera* camera = nullptr);
    // Call before the first frame and after every frame: does the steps that need no frame,
    // and says whether the script wants another frame (false once it is over or failed).
    bool next();
    const FlowResult& result() const { return result_; }

private:
    enum class Wait { Over, Going, Failed };
    using Failure = std::optional<std::string>;  // why a step failed; empty when it did not
    // Starts a step; `wait_` is set when it needs frames. One function per verb that needs
    // more than a line.
    Failure begin(const FlowStep& s);
    Failure press(const FlowStep& s);
    Failure until(const FlowStep& s);
    Failure shot(const FlowStep& s);
    Failure switchCamera();
    Failure expect(const FlowStep& s) const;
    void fail(const FlowStep& s, const std::string& why);

    Engine& engine_;
    UiSystem& ui_;
    DeviceInputFeeder& devices_;
    const FlowScript& script_;
    std::string dataDir_;
    uint64_t seed_;
    FlowCamera* camera_;
    size_t index_ = 0;
    bool over_ = false;
    int64_t stepMicros_ = 0;      // unscaled time run since the step began
    std::function<Wait()> wait_;  // the step in progress, asked after each of its frames
    FlowResult result_;
};

// Plays a whole script on a headless host.
FlowResult runFlow(Engine& engine, HeadlessHost& host, DeviceInputFeeder& devices,
                   const FlowScript& script, const std::string& dataDir, uint64_t seed,
                   FlowCamera* camera = nullptr);

}  // namespace lap
