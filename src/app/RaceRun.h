#pragma once
// A race run straight from the command line: the circuit and the car are set as the main
// menu would, the circuit's scene starts, and a RaceWatch follows the race in whichever
// host runs it (headless or in a window), ends the run when the options say and writes the
// JSON report of the race as it stands then.
#include <chrono>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/Engine.h"

namespace lap {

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

// Follows a started race frame by frame, the same way in both hosts.
class RaceWatch : public EngineSystem {
public:
    // At most 20 minutes of racing: far beyond any race that is going anywhere.
    static constexpr int64_t kFrameLimit = 20 * 60 * 60;

    // `wallStart`: when the run began, for the report's wall time.
    RaceWatch(Engine& engine, const Options& options, const RaceStart& start, std::string dataDir,
              std::chrono::steady_clock::time_point wallStart = std::chrono::steady_clock::now());
    ~RaceWatch() override;
    void endFrame(Engine& engine) override;

    // True once the run should end: the result panel is shown (with --until finish, and in
    // every headless race), --frames N frames of the race have run, a car is stuck or off
    // the circuit, the time limit is reached, or a scene could not be made.
    bool done() const;
    int64_t frames() const { return frames_; }
    // Writes the report where the options say and returns the exit status: 0, or 3 when
    // the race could not finish as asked. `hostNote` says why the host stopped early (the
    // window was closed, say), when it did.
    int finish(const std::string& hostNote = "");
    const RaceRunResult& result() const { return result_; }
    // Adds the host's own fields to the report (a window's frame times, say).
    std::function<void(nlohmann::ordered_json&)> addToReport;

private:
    bool resultShown() const;
    // The stages of finish(): whether the race finished or why not, the report (the race's
    // result first, then its cars, hash, clocks and records), and writing it out.
    void settleOutcome(const std::string& hostNote);
    void addResult(nlohmann::ordered_json& report);
    nlohmann::ordered_json report();
    int writeReport() const;

    Engine& engine_;
    const Options& options_;
    RaceStart start_;
    std::string dataDir_;
    bool untilResult_;
    int64_t frames_ = 0;
    float timeAtStart_;
    int64_t stepsAtStart_;
    std::chrono::steady_clock::time_point wallStart_;
    RaceRunResult result_;
};

// Starts the race and runs it headless until the watch says it is done, then writes the
// report. Returns an exit status: 0 finished (or stopped where asked), 3 the race could
// not finish.
int runRace(Engine& engine, HeadlessHost& host, const Options& options, const std::string& dataDir,
            RaceRunResult* result = nullptr);

}  // namespace lap
