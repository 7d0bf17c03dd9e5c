#pragma once
// A race run straight from the command line: the circuit and the car are set as the main
// menu would, the circuit's scene starts, the race runs (headless, optionally driven by
// the autopilot) and a JSON report of it is written.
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

// Loads the start scene (for the game state), then the circuit, and races to the result
// panel. Returns an exit status: 0 finished, 3 the race could not finish.
int runRace(Engine& engine, HeadlessHost& host, const Options& options, const std::string& dataDir,
            RaceRunResult* result = nullptr);

}  // namespace lap
