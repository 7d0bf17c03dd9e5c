#pragma once
// A race run straight from the command line: the circuit and the car are set as the main
// menu would, the circuit's scene starts, the race runs (headless, optionally driven by
// the autopilot) and a JSON report of it is written.
#include <cstdint>
#include <string>

namespace lap {

class Engine;
struct Options;
class HeadlessHost;

struct RaceRunResult {
    bool finished = false;
    std::string failure;  // why the race could not finish
    std::string reportJson;
};

class RaceObserver;
class Autopilot;

// The start scene (which makes the game state), then the circuit chosen as the main menu
// would choose it, with the race observer and, if asked for, the autopilot.
struct RaceStart {
    std::string error;
    RaceObserver* observer = nullptr;
    Autopilot* pilot = nullptr;
};
RaceStart startRace(Engine& engine, const Options& options);

// True once the open race scene shows its result panel in full.
bool raceResultShown(Engine& engine);
// The autopilot for the player's car of the open race scene; null without one.
Autopilot* addAutopilot(Engine& engine, float skill, uint64_t seed);

// Starts the race and runs it headless to the result panel, then writes the report.
// Returns an exit status: 0 finished, 3 the race could not finish.
int runRace(Engine& engine, HeadlessHost& host, const Options& options, const std::string& dataDir,
            RaceRunResult* result = nullptr);

}  // namespace lap
