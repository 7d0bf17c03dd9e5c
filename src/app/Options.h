#pragma once
// The command line of `lapline`.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lap {

struct Options {
    bool help = false;
    bool headless = false;
    int64_t frames = -1;  // -1: run until the game quits
    std::string dataDir;  // empty: the user's data folder
    std::string scene;    // a scene name or build index to start in
    std::string logLevel = "info";
    std::string logFile;
    uint64_t seed = 1;
    // A race started directly, as the main menu would: circuit number 2 or 3, car 0..2.
    int circuit = 0;  // 0: not given
    int car = -1;     // -1: not given (the stored choice, 0 on a fresh run)
    bool autopilot = false;
    float autopilotSkill = 0.8f;
    std::string until;     // "finish": end the run when the race result is shown
    std::string report;    // "-" or a file: the JSON summary of the race
    std::string promoUrl;  // address of the remote promotion document
    std::string config;    // config file (default: $XDG_CONFIG_HOME/lapline/config)
    std::string inputScript;
    std::string recordInput;  // write the player's input as an input script
    std::string flow;         // a script of menu actions (headless)
    std::string audioWave;    // write what the game plays to this WAV file
    // Window.
    bool vsync = true;
    bool ghost = true;        // false: --no-ghost
    bool fixedStep = false;   // frames of exactly 1/60 s of game time, as the headless host's
    bool fullscreen = false;  // full screen whatever is stored
    bool windowed = false;    // a window whatever is stored (neither: the stored choice)
    int width = 1280, height = 720;
    std::string screenshot;  // write a PNG of frame --frames N, then end
    bool debugDraw = false;
    int quality = -1;  // -1: the stored level
};

struct ParseResult {
    Options options;
    std::string error;  // one line; empty when the command line is valid
};

ParseResult parseOptions(const std::vector<std::string>& args);
std::string usageText();

}  // namespace lap
