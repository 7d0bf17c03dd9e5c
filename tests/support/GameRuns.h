#pragma once
// Whole runs of the game on a data folder, headless, for the record tests: a race from
// the command line, a start that quits through the exit confirmation, and the records as
// the folder's store holds them.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/GameApp.h"
#include "app/Options.h"
#include "app/RaceRun.h"
#include "platform/core/Engine.h"
#include "platform/core/HeadlessHost.h"
#include "platform/store/SettingsStore.h"
#include "screens/IsWantingToExit.h"
#include "state/GameManager.h"
#include "state/RecordKeys.h"
#include "state/SceneContract.h"

namespace lap::test {

inline Options headlessOptions(const std::filesystem::path& data) {
    Options o;
    o.headless = true;
    o.dataDir = data;
    o.config = "/nonexistent";
    return o;
}

// One game that starts and reads its records; it can then race and quit.
struct GameRun {
    Engine engine;
    Options options;
    GameServices services;
    HeadlessHost host{engine};

    explicit GameRun(const std::filesystem::path& data) : options(headlessOptions(data)) {
        GameManager::GM.reset();
        services = installGameServices(engine, options);
        engine.loadSceneNow(contract::kStartSceneIndex);
        host.frame();  // the game state reads the store
    }
    // A race with the autopilot, to the result panel; returns the report. `more` sets
    // further options of the run.
    nlohmann::json race(int circuit, int car, uint64_t seed,
                        const std::function<void(Options&)>& more = {}) {
        Options o = options;
        o.circuit = circuit;
        o.car = car;
        o.autopilot = true;
        o.seed = seed;
        o.until = "finish";
        if (more) more(o);
        RaceRunResult result;
        runRace(engine, host, o, services.dataDir, &result);
        return nlohmann::json::parse(result.reportJson);
    }
    // The player picks a quality level, then quits through the exit confirmation.
    void quit(int qualityLevel) {
        GameManager::GM->qualityLevel = qualityLevel;
        SceneObject* holder = engine.find(contract::kGameManagerObject);
        IsWantingToExit* exit = holder ? holder->getComponent<IsWantingToExit>() : nullptr;
        if (exit) exit->AppQuit();
    }
};

// The records as the folder's store holds them now, every key of the table.
using Records = std::map<std::string, double>;
inline Records storedRecords(const std::filesystem::path& data) {
    auto s = SqliteStore::read(data);
    records::declareTo(*s);
    Records r;
    for (const auto& row : records::table()) {
        std::string key(row.key);
        r[key] =
            row.isFloat() ? double(s->getFloat(key, 0.0f)) : double(s->getInt(key, row.intDefault));
    }
    return r;
}

// A stored time as its minutes, seconds and hundredths show it; `suffix` names the
// record ("_Race01", "_Race02BestLap").
inline double shownSeconds(const Records& r, const std::string& suffix) {
    return r.at("RecordMinutesNumber" + suffix) * 60 + r.at("RecordSecondsNumber" + suffix) +
           r.at("RecordMillisecondsNumber" + suffix) / 100;
}

}  // namespace lap::test
