/*
 * Starts a race from the command line options, follows it to its end and turns the outcome into a
 * JSON report and an exit status. startRace loads the scenes and adds the observer; RaceWatch then
 * counts frames as an engine system while the host polls done(). Once the run has ended, finish()
 * settles the outcome, saves the settings, builds the report and writes it, in that order. runRace
 * does all of this for the headless host.
 */
#include "app/RaceRun.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/ComponentLookup.h"
#include "app/Options.h"
#include "app/RaceObserver.h"
#include "app/RaceState.h"
#include "platform/core/Engine.h"
#include "platform/core/HeadlessHost.h"
#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"
#include "race/GhostCar.h"
#include "race/RaceTimer.h"
#include "race/Rescue.h"
#include "race/ScenePlayManager.h"
#include "scenes/RaceScene.h"
#include "screens/PlayMenuManager.h"
#include "state/GameManager.h"
#include "state/RecordKeys.h"
#include "state/SceneContract.h"
#include "vehicle/Autopilot.h"

namespace lap {

namespace {
// Reads the digits at the front of a place text: "2nd" gives 2. A text without leading digits
// gives 0.
int leadingNumber(const std::string& s) {
    return std::atoi(s.c_str());
}

// Lap times from the race clock's reading as each lap was completed.
nlohmann::json lapTimes(const std::vector<float>& clockAtLap) {
    // The clock readings are cumulative, so each lap is the difference from the one before, and
    // the first is measured from zero. Readings of 31.5, 62 and 95 give laps of 31.5, 30.5 and 33.
    nlohmann::json times = nlohmann::json::array();
    float previous = 0;
    for (float t : clockAtLap) {
        times.push_back(t - previous);
        previous = t;
    }
    return times;
}
}  // namespace

// A panel that is still fading in, with alpha below 1, does not count, nor does a scene without
// the menu.
bool raceResultShown(Engine& engine) {
    PlayMenuManager* menu = componentOn<PlayMenuManager>(engine, contract::kCanvas);
    return menu && menu->finishMenu && menu->finishMenu->alpha >= 1;
}

Autopilot* addAutopilot(Engine& engine, float skill, uint64_t seed) {
    CircuitInfo* info = componentOn<CircuitInfo>(engine, contract::kEnvironment);
    if (!info) return nullptr;
    Autopilot& a = engine.createObject("Autopilot").addComponent<Autopilot>();
    a.path = info->path;
    a.skill = skill;
    a.seed = seed;
    return &a;
}

// The order matters: the start scene makes the game state, the choices are written into it, and
// only then is the circuit loaded. On failure the error is set and both pointers stay null; the
// engine's own failure text is preferred to the general one.
RaceStart startRace(Engine& engine, const Options& o) {
    RaceStart r;
    if (!engine.loadSceneNow(contract::kStartSceneIndex) || !GameManager::GM) {
        r.error = !engine.sceneFailure().empty() ? engine.sceneFailure()
                                                 : "the start scene did not make the game state";
        return r;
    }
    GameManager& gm = *GameManager::GM;
    gm.callHasbeenMade = true;  // straight into a race: no promotion request is made
    // A negative car leaves the choice the game state already holds.
    if (o.car >= 0) gm.carSelected = o.car;
    gm.circuitSelected = o.circuit;
    // The result is not tested here; finding no CircuitInfo afterwards is what marks a failed
    // load.
    engine.loadSceneNow(gm.circuitSelected);
    CircuitInfo* info = componentOn<CircuitInfo>(engine, contract::kEnvironment);
    if (!info) {
        r.error = !engine.sceneFailure().empty() ? engine.sceneFailure()
                                                 : "the circuit scene did not load";
        return r;
    }
    r.observer = &engine.createObject("RaceObserver").addComponent<RaceObserver>();
    // The observer only borrows the geometry, which stays owned by the circuit's CircuitInfo.
    r.observer->geometry = info->geometry.get();
    // The race scene brings the ghost; this run's own choice goes on top.
    if (GhostCar* ghost = componentOn<GhostCar>(engine, contract::kGhostLap))
        ghost->show = o.ghost && gm.ghostCar != 0;
    if (o.autopilot) r.pilot = addAutopilot(engine, o.autopilotSkill, o.seed);
    return r;
}

// The options are kept by reference and must outlive the watch, while the start result is copied.
// Time and steps are noted here so that the report can leave out what ran before the watch
// existed.
RaceWatch::RaceWatch(Engine& engine, const Options& o, const RaceStart& start, std::string dataDir,
                     std::chrono::steady_clock::time_point wallStart)
    : engine_(engine),
      options_(o),
      start_(start),
      dataDir_(std::move(dataDir)),
      // A headless race has nothing else to end it: it runs to its result.
      untilResult_(o.until == "finish" || (o.headless && o.frames < 0)),
      timeAtStart_(engine.time().time()),
      stepsAtStart_(engine.time().physicsSteps()),
      wallStart_(wallStart) {
    // A failed start becomes the outcome at once: done() is true from the first call and finish()
    // still writes a report.
    result_.failure = start.error;
    engine_.addSystem(this);
}

RaceWatch::~RaceWatch() {
    engine_.removeSystem(this);
}

void RaceWatch::endFrame(Engine&) {
    ++frames_;
}

bool RaceWatch::resultShown() const {
    return raceResultShown(engine_);
}

// The tests need no order among themselves, as one is enough to end the run. A negative --frames
// switches off the frame count test.
bool RaceWatch::done() const {
    if (!result_.failure.empty() || !engine_.sceneFailure().empty()) return true;
    if (start_.observer && !start_.observer->failure.empty()) return true;
    if (untilResult_ && resultShown()) return true;
    if (options_.frames >= 0 && frames_ >= options_.frames) return true;
    // 72000 frames are 20 minutes at 60 frames a second. The limit binds only runs that wait for
    // the result.
    return untilResult_ && frames_ >= kFrameLimit;
}

// The first match decides: an earlier failure, then the observer's, then a result on show. After
// that, only a run meant to reach its result fails, with the host's note ahead of the general
// texts. With --until finish and --frames 600, no result after 600 frames is a failure; without
// --until the same stop leaves both finished and failure unset, which gives status 0.
void RaceWatch::settleOutcome(const std::string& hostNote) {
    const Options& o = options_;
    RaceObserver* observer = start_.observer;
    RaceRunResult& result = result_;
    if (!result.failure.empty()) return;
    if (observer && !observer->failure.empty())
        result.failure = observer->failure;
    else if (resultShown())
        result.finished = true;
    else if (o.until == "finish" || untilResult_)
        result.failure =
            !hostNote.empty() ? hostNote
            : o.frames >= 0 && frames_ >= o.frames
                ? "the race did not finish within " + std::to_string(o.frames) + " frames"
                : "the race did not end within 20 minutes";
}

namespace {
// Each opponent's laps and arrival, in slot order.
nlohmann::json opponentsReport(const RaceObserver* observer) {
    // The loop starts at 1 because index 0 is the player. An arrival of 0 is written as null.
    nlohmann::json opponents = nlohmann::json::array();
    if (!observer) return opponents;
    for (size_t i = 1; i < observer->cars.size(); ++i) {
        const auto& c = observer->cars[i];
        opponents.push_back(
            {{"tag", c.tag},
             {"laps", c.laps},
             {"lapTimes", lapTimes(c.clockAtLap)},
             {"finished", c.finished},
             {"arrival", c.arrival ? nlohmann::json(c.arrival) : nlohmann::json(nullptr)}});
    }
    return opponents;
}

// How often each car was put back on the road, in slot order (the player first).
nlohmann::json rescuesReport(Engine& engine, const RaceObserver* observer) {
    // The list index counts from 0 and the rescue slots from 1. Without a Rescue component or an
    // observer the array stays empty.
    nlohmann::json rescues = nlohmann::json::array();
    if (Rescue* rescue = componentOn<Rescue>(engine, contract::kEnvironment); rescue && observer)
        for (size_t i = 0; i < observer->cars.size(); ++i)
            rescues.push_back(rescue->count(int(i) + 1));
    return rescues;
}

nlohmann::json carStatesReport(Engine& engine, RaceObserver* observer) {
    nlohmann::json states = nlohmann::json::array();
    for (const CarState& c : carStates(engine, observer))
        states.push_back({{"tag", c.tag},
                          {"position", {c.position.x, c.position.y, c.position.z}},
                          {"gridSlot", {c.gridSlot.x, c.gridSlot.y, c.gridSlot.z}},
                          {"speed", c.speed},
                          {"fromCentre", c.fromCentre},
                          {"offHeading", c.offHeading}});
    return states;
}

// The records as the store now holds them on disk.
nlohmann::ordered_json recordsReport(const std::string& dataDir) {
    // Reads the data folder afresh instead of asking the running store, so finish() has to save
    // the settings before the report is built. The ordered object keeps the order of the record
    // table.
    nlohmann::ordered_json records;
    auto stored = SqliteStore::read(dataDir);
    records::declareTo(*stored);
    for (const auto& row : records::table()) {
        std::string key(row.key);
        if (row.isFloat())
            records[key] = stored->getFloat(key, 0.0f);
        else
            records[key] = stored->getInt(key, row.intDefault);
    }
    return records;
}
}  // namespace

// Has to come before the other parts of the report: its last step brings the observer's laps and
// arrivals up to date, and the opponents' entries read them.
void RaceWatch::addResult(nlohmann::ordered_json& j) {
    const Options& o = options_;
    RaceObserver* observer = start_.observer;
    const RaceRunResult& result = result_;
    j["circuit"] = o.circuit;
    // The game state is asked first because the option may be -1, while the state holds the car in
    // use.
    j["car"] = GameManager::GM ? GameManager::GM->carSelected : o.car;
    ScenePlayManager* spm = componentOn<ScenePlayManager>(engine_, contract::kEnvironment);
    RaceTimer* clock = componentOn<RaceTimer>(engine_, contract::kTimerTotal);
    j["cars"] = observer ? int(observer->cars.size()) : 0;
    if (spm && result.finished) {
        j["place"] = leadingNumber(spm->finalPositionText->text);
        j["resultTexts"] = {spm->winOrLoseText->text, spm->finalPositionText->text,
                            spm->retryOrRestartText->text};
    } else {
        j["place"] = nullptr;
        j["resultTexts"] = nlohmann::json::array();
    }
    j["finished"] = result.finished;
    // The race clock as it stands: frozen at the finish, running in a race stopped early.
    j["raceTime"] = clock && (result.finished || result.failure.empty()) ? nlohmann::json(clock->t)
                                                                         : nlohmann::json(nullptr);
    nlohmann::json laps = nlohmann::json::array();
    // With readings of 30 and 61, lapCount01 at 3 and the clock frozen at 93, the list is filled
    // up to 30, 61, 93, giving laps of 30, 31 and 32.
    if (observer && clock && spm && result.finished) {
        // The finishing crossing ends the run in its own step, before the observer sees
        // it: the frozen race clock closes the last lap.
        std::vector<float> at = observer->raceClockAtLap;
        while (float(at.size()) < spm->lapCount01) at.push_back(clock->t);
        laps = lapTimes(at);
    } else if (observer) {
        laps = lapTimes(observer->raceClockAtLap);  // the laps completed so far
    }
    j["lapTimes"] = laps;
    // Cars that crossed in the step that ended the run: the standings have them.
    if (observer && spm) observer->closeStandings(*spm);
}

nlohmann::ordered_json RaceWatch::report() {
    RaceObserver* observer = start_.observer;
    nlohmann::ordered_json j;
    addResult(j);
    j["opponents"] = opponentsReport(observer);
    j["rescues"] = rescuesReport(engine_, observer);
    j["carStates"] = carStatesReport(engine_, observer);
    ShownClocks texts = shownClocks(engine_);
    j["clockTexts"] = {{"race", texts.race}, {"lap", texts.lap}, {"final", texts.final}};
    j["stateHash"] = hashText(stateHash(engine_, observer));
    // Steps made before the watch was created are subtracted, as is the game time below.
    j["physicsSteps"] = engine_.time().physicsSteps() - stepsAtStart_;
    j["frames"] = frames_;
    j["simulatedSeconds"] = engine_.time().time() - timeAtStart_;
    j["wallSeconds"] =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
    // The host's hook sees the fields written so far; the records and any failure are added after
    // it.
    if (addToReport) addToReport(j);
    j["records"] = recordsReport(dataDir_);
    if (!result_.failure.empty()) j["failure"] = result_.failure;
    return j;
}

// Status 3 means the race failed. A report file that cannot be written gives 1, but does not
// replace a 3.
int RaceWatch::writeReport() const {
    const Options& o = options_;
    const RaceRunResult& result = result_;
    int status = result.failure.empty() ? 0 : 3;
    if (!o.report.empty()) {
        if (o.report == "-") {
            std::fputs((result.reportJson + "\n").c_str(), stdout);
            std::fflush(stdout);
        } else {
            std::ofstream f(o.report);
            f << result.reportJson << "\n";
            // Closing first flushes the buffer, so a write that fails only then still shows in the
            // stream's state.
            f.close();
            if (!f) {
                std::fprintf(stderr, "lapline: cannot write the report to %s\n", o.report.c_str());
                status = status ? status : 1;
            }
        }
    }
    if (!result.failure.empty())
        std::fprintf(stderr, "lapline: the race could not finish: %s\n", result.failure.c_str());
    return status;
}

// Settling comes first because the report depends on whether the race finished. The JSON text is
// kept in the result even when no report was asked for.
int RaceWatch::finish(const std::string& hostNote) {
    settleOutcome(hostNote);
    // The report of a race stopped by --frames is its state at that frame; only a race
    // that was to run to its result and did not is a failure.
    if (SettingsStore* store = engine_.service<SettingsStore>()) store->save();
    result_.reportJson = report().dump(2);
    return writeReport();
}

int runRace(Engine& engine, HeadlessHost& host, const Options& o, const std::string& dataDir,
            RaceRunResult* out) {
    // Taken before the scenes load, so the wall time in the report includes loading.
    auto wallStart = std::chrono::steady_clock::now();
    RaceStart started = startRace(engine, o);
    RaceWatch watch(engine, o, started, dataDir, wallStart);
    // A failed start skips the loop but still goes through finish(), which gives the report and
    // status 3. The frame bound is left wide open because done() decides when to stop.
    if (started.error.empty()) host.runUntil([&] { return watch.done(); }, INT64_MAX);
    int status = watch.finish();
    // Copied out because the watch, and the result inside it, end with this function.
    if (out) *out = watch.result();
    return status;
}

}  // namespace lap
