/*
 * Plays whole races without a window and checks the report that comes back, the records kept
 * between races and the hash of the simulated state. The helper race() builds an engine, its
 * services and a host, hands them to runRace() and parses the JSON report; tests that need other
 * options or a live engine set up the same pieces by hand. Records live in a data directory, so a
 * new TempDir gives a clean history and passing the same one again continues it. The game manager
 * is a global shared by the runs of this process, so it is reset before each one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "../support/TempDir.h"
#include "app/GameApp.h"
#include "app/Options.h"
#include "app/RaceRun.h"
#include "app/RaceState.h"
#include "platform/core/Engine.h"
#include "platform/core/HeadlessHost.h"
#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"
#include "state/GameManager.h"

using namespace lap;
namespace fs = std::filesystem;

using lap::test::TempDir;

namespace {

// One run of the game with a race started from the command line, headless.
nlohmann::json race(int circuit, int car, const fs::path& data, uint64_t seed = 1,
                    RaceRunResult* out = nullptr, int64_t frames = -1, bool drawn = true) {
    // The global manager would otherwise carry the records of the previous run into this one,
    // whatever its data directory holds.
    GameManager::GM.reset();
    Options o;
    o.frames = frames;
    o.headless = true;
    o.circuit = circuit;
    o.car = car;
    o.autopilot = true;
    o.seed = seed;
    // A negative frame count means no limit, so the run goes on to the finish; with 230, say, the
    // limit alone decides where it stops.
    o.until = frames < 0 ? "finish" : "";
    o.dataDir = data;
    o.config = "/nonexistent";
    Engine engine;
    // Held in a local until the report is parsed, because the systems it owns must outlive the
    // frames that runRace() plays.
    GameServices services = installGameServices(engine, o);
    HeadlessHost host(engine);
    engine.setDrawn(drawn);
    RaceRunResult result;
    int status = runRace(engine, host, o, services.dataDir, &result);
    // EXPECT and not ASSERT: the ASSERT macros return without a value, which a function with a
    // result cannot do. A failed run therefore still hands back its report, and the caller looks
    // for "failure" in it.
    EXPECT_EQ(status, 0) << result.failure;
    if (out) *out = result;
    return nlohmann::json::parse(result.reportJson);
}

}  // namespace

TEST(WholeRace, EveryCarFinishesOnBothCircuitsAndTheReportAddsUp) {
    log::setLevel(log::Level::Error);
    for (int circuit : {2, 3}) {
        for (int car = 0; car < 3; ++car) {
            SCOPED_TRACE("circuit " + std::to_string(circuit) + " car " + std::to_string(car));
            TempDir data;
            // A new directory for each pairing keeps the counters below at exactly one race and
            // three laps. The seeds are 7, 8 and 9 for cars 0, 1 and 2.
            nlohmann::json r = race(circuit, car, data.path, 7 + car);
            ASSERT_FALSE(r.contains("failure")) << r["failure"];
            EXPECT_EQ(r["cars"], circuit == 2 ? 3 : 5);
            ASSERT_EQ(r["lapTimes"].size(), 3u);
            double sum = 0;
            for (auto& l : r["lapTimes"]) {
                EXPECT_GT(l.get<double>(), 35.0) << "a lap of a few hundred metres";
                EXPECT_LT(l.get<double>(), 95.0);
                sum += l.get<double>();
            }
            // The laps must cover the whole race without a gap or overlap: laps of 50.01, 49.52
            // and 51.00 s add up to 150.53, so a race time from 150.48 to 150.58 passes.
            EXPECT_NEAR(sum, r["raceTime"].get<double>(), 0.05);
            int place = r["place"];
            // Counts the opponents the report marks as finished. With two of them home the player
            // has to be third, which ties the place to the opponents' own entries.
            int earlier = 0;
            for (auto& op : r["opponents"]) {
                EXPECT_GE(op["laps"].get<double>(), 1.0) << op["tag"] << " raced";
                if (op["finished"].get<bool>()) ++earlier;
            }
            EXPECT_EQ(place, earlier + 1) << "the place counts the opponents that arrived first";
            const auto& texts = r["resultTexts"];
            EXPECT_EQ(texts[0], place == 1 ? "VICTORY" : "YOU  LOSE");
            EXPECT_EQ(texts[1], std::to_string(place) + "\u00BA  PLACE");
            const auto& rec = r["records"];
            // Record keys number the circuits from 01 while the option starts at 2, so circuit 2
            // writes Race01 and circuit 3 writes Race02.
            std::string n = circuit == 2 ? "01" : "02";
            EXPECT_EQ(rec["HasEndedRace" + n + "ATime"], 1);
            EXPECT_EQ(rec["HasEndedALapRace" + n + "ATime"], 3);
            // Compared as floats because the store keeps this record as a float; a comparison of
            // doubles could fail on the digits lost there.
            EXPECT_FLOAT_EQ(rec["Race" + n + "LastTimeTotal"].get<float>(),
                            r["raceTime"].get<float>());
            EXPECT_EQ(rec["PlayerPosition_Race" + n], place);
            // Must stop the test on a mismatch, since the next lines index into the list. The
            // player comes first and the opponents follow.
            ASSERT_EQ(r["carStates"].size(), size_t(r["cars"]));
            EXPECT_EQ(r["carStates"][0]["tag"], "Player");
            EXPECT_EQ(r["carStates"][1]["tag"], "Car_02");
            EXPECT_EQ(r["carStates"][0]["gridSlot"].size(), 3u);
            // A 64-bit hash written as hexadecimal text takes 16 digits, leading zeros included.
            EXPECT_EQ(r["stateHash"].get<std::string>().size(), 16u);
        }
    }
    log::setLevel(log::Level::Info);
}

TEST(WholeRace, RecordsOfAFirstASlowerAndAFasterRaceSurviveARestart) {
    log::setLevel(log::Level::Error);
    TempDir data;
    nlohmann::json first = race(2, 0, data.path, 3);
    float firstTime = first["raceTime"];
    ASSERT_FLOAT_EQ(first["records"]["Race01LastTimeTotal"].get<float>(), firstTime);

    // A record nobody can beat: the next race is slower and leaves it alone.
    {
        // The store is opened in a block of its own, so this handle is gone before the next race
        // opens the same directory.
        auto store = SqliteStore::open(data.path);
        // 100 s is out of reach because the first test demands more than 35 s for each of the
        // three laps, 105 s in all. The triple below says the same time: 1 min, 40 s, 0 ms.
        store->setFloat("Race01LastTimeTotal", 100.0f);
        store->setInt("RecordMinutesNumber_Race01", 1);
        store->setInt("RecordSecondsNumber_Race01", 40);
        store->setInt("RecordMillisecondsNumber_Race01", 0);
        ASSERT_TRUE(store->save());
    }
    nlohmann::json slower = race(2, 0, data.path, 4);
    EXPECT_FLOAT_EQ(slower["records"]["Race01LastTimeTotal"].get<float>(), 100.0f);
    EXPECT_EQ(slower["records"]["RecordSecondsNumber_Race01"], 40);
    // The counter of finished races goes up even when the record stays.
    EXPECT_EQ(slower["records"]["HasEndedRace01ATime"], 2);

    // A poor record: the next race beats it and its time is stored as a triple too.
    {
        auto store = SqliteStore::open(data.path);
        // Only the total is made worse; the triple still reads 1:40. The checks on minutes and
        // seconds below therefore pass only if the faster race rewrites them.
        store->setFloat("Race01LastTimeTotal", 900.0f);
        ASSERT_TRUE(store->save());
    }
    nlohmann::json faster = race(2, 0, data.path, 5);
    float t = faster["raceTime"];
    EXPECT_FLOAT_EQ(faster["records"]["Race01LastTimeTotal"].get<float>(), t);
    // Whole seconds are cut off, not rounded: 151.7 s gives 151 / 60 = 2 minutes and 151 % 60 = 31
    // seconds.
    EXPECT_EQ(faster["records"]["RecordMinutesNumber_Race01"], int(t) / 60);
    EXPECT_EQ(faster["records"]["RecordSecondsNumber_Race01"], int(t) % 60);
    EXPECT_EQ(faster["records"]["HasEndedRace01ATime"], 3);
    EXPECT_EQ(faster["records"]["HasEndedALapRace01ATime"], 9);

    // A restart of the game reads the same values into its state.
    GameManager::GM.reset();
    Options o;
    o.headless = true;
    o.dataDir = data.path;
    o.config = "/nonexistent";
    Engine engine;
    GameServices services = installGameServices(engine, o);  // its systems must outlive the frame
    // The manager was reset above, so loading scene 0 and playing one frame has to bring it back,
    // filled from the store.
    engine.loadSceneNow(0);
    HeadlessHost(engine).frame();
    ASSERT_TRUE(GameManager::GM);
    EXPECT_FLOAT_EQ(GameManager::GM->race01LastTimeTotal, t);
    EXPECT_EQ(GameManager::GM->hasEndedRace01ATime, 3);
    EXPECT_EQ(GameManager::GM->playerPositionRace01,
              faster["records"]["PlayerPosition_Race01"].get<int>());
    log::setLevel(log::Level::Info);
}

TEST(WholeRace, ASeededRaceIsRepeatable) {
    log::setLevel(log::Level::Error);
    TempDir a, b;
    // Separate directories keep the first race's records out of the second. The two initialisers
    // run one after the other, which matters because both use the global manager.
    nlohmann::json r1 = race(3, 1, a.path, 11), r2 = race(3, 1, b.path, 11);
    EXPECT_EQ(r1["raceTime"], r2["raceTime"]);
    EXPECT_EQ(r1["lapTimes"], r2["lapTimes"]);
    EXPECT_EQ(r1["opponents"], r2["opponents"]);
    EXPECT_EQ(r1["carStates"], r2["carStates"]);
    EXPECT_EQ(r1["stateHash"], r2["stateHash"]);
    log::setLevel(log::Level::Info);
}

TEST(WholeRace, EveryCarWaitsOnItsGridSlotUntilTheStart) {
    log::setLevel(log::Level::Error);
    // Frame 230 is the last second of the countdown; the autopilot holds the throttle.
    for (int circuit : {2, 3})
        for (int car = 0; car < 3; ++car) {
            SCOPED_TRACE("circuit " + std::to_string(circuit) + " car " + std::to_string(car));
            TempDir data;
            nlohmann::json r = race(circuit, car, data.path, 1, nullptr, 230);
            EXPECT_TRUE(r["place"].is_null()) << "still racing";
            ASSERT_EQ(r["carStates"].size(), size_t(r["cars"]));
            for (const auto& c : r["carStates"]) {
                Vec3 at(c["position"][0], c["position"][1], c["position"][2]);
                Vec3 slot(c["gridSlot"][0], c["gridSlot"][1], c["gridSlot"][2]);
                // The distance is taken in all three axes, so a car that drops or climbs by 0.3
                // fails just like one that creeps forward.
                EXPECT_LT(glm::distance(at, slot), 0.3f) << c["tag"];
                EXPECT_LT(c["speed"].get<float>(), 0.05f) << c["tag"];
            }
        }
    log::setLevel(log::Level::Info);
}

TEST(WholeRace, OpponentsTakeTheSecondCircuitsTightLeftHanderWithoutBeingPutBack) {
    log::setLevel(log::Level::Error);
    // Seeds whose second opponent once went past its node there and chased it into the
    // barrier (the third car's races).
    for (uint64_t seed : {319, 420, 438}) {
        SCOPED_TRACE(seed);
        TempDir data;
        nlohmann::json r = race(3, 2, data.path, seed);
        ASSERT_FALSE(r.contains("failure")) << r["failure"];
        ASSERT_EQ(r["rescues"].size(), 5u);
        // Entry 0 is the player and is left out. The message adds one to the index to match the
        // tags, where entry 1 is Car_02.
        for (size_t slot = 1; slot < 5; ++slot)
            EXPECT_EQ(r["rescues"][slot], 0) << "slot " << slot + 1;
    }
    log::setLevel(log::Level::Info);
}

// Golden values: one seeded race per circuit, run to its result panel. A change meant to
// keep the game's behaviour keeps them; they change only on purpose, with the reason in
// the commit. The sanitizer build runs the same races and must print the same values.
TEST(WholeRace, SeededRacesEndInTheirPinnedState) {
    log::setLevel(log::Level::Error);
    struct Case {
        int circuit, car;
        uint64_t seed;
        const char* hash;
    };
    for (const Case& c : {Case{2, 0, 21, "4b980de69ddf416a"}, Case{3, 1, 21, "454ecebd0c968604"}}) {
        SCOPED_TRACE("circuit " + std::to_string(c.circuit));
        TempDir data;
        nlohmann::json r = race(c.circuit, c.car, data.path, c.seed);
        EXPECT_EQ(r["stateHash"], c.hash);
    }
    log::setLevel(log::Level::Info);
}

TEST(RaceState, TheHashSeesTheLastBitOfAPoseAndOfARecord) {
    log::setLevel(log::Level::Error);
    TempDir data;
    GameManager::GM.reset();
    Options o;
    o.headless = true;
    // Circuit 3 fields five cars, so the Car_04 looked up below exists; circuit 2 has only three.
    o.circuit = 3;
    o.car = 0;
    o.dataDir = data.path;
    o.config = "/nonexistent";
    Engine engine;
    GameServices services = installGameServices(engine, o);
    HeadlessHost host(engine);
    // startRace() leaves the engine in the test's hands, so the state can be changed between two
    // hashes; race() would return only after its engine is gone.
    RaceStart started = startRace(engine, o);
    ASSERT_TRUE(started.error.empty()) << started.error;
    host.runFrames(20);
    const uint64_t before = stateHash(engine, started.observer);
    EXPECT_EQ(stateHash(engine, started.observer), before) << "reading the state changes nothing";

    Transform& car = engine.findWithTag("Car_04")->transform();
    Vec3 p = car.position();
    // Moves x to the very next float, for example from 1 to about 1.00000012. The f on 1e9f
    // matters: with a double the step would be a double's and too small to survive as a float.
    car.setPosition({std::nextafter(p.x, 1e9f), p.y, p.z});
    EXPECT_NE(stateHash(engine, started.observer), before);
    // Putting the pose back must restore the old hash, so that the record is the only difference
    // in the check that follows.
    car.setPosition(p);
    EXPECT_EQ(stateHash(engine, started.observer), before);

    float& best = GameManager::GM->race02LastLapTime;
    best = std::nextafter(best, 1e9f);
    EXPECT_NE(stateHash(engine, started.observer), before);
    log::setLevel(log::Level::Info);
}

// A run that shows nothing skips the work that only shapes the picture (visual wheels,
// minimap markers, the probe's published angle); the race itself must not notice.
TEST(WholeRace, ARaceThatDrawsNothingEndsExactlyAsOneThatDraws) {
    log::setLevel(log::Level::Error);
    for (int circuit : {2, 3}) {
        TempDir a, b;
        nlohmann::json shown = race(circuit, 2, a.path, 5, nullptr, -1, true);
        nlohmann::json unseen = race(circuit, 2, b.path, 5, nullptr, -1, false);
        // Real elapsed time differs from run to run. Everything else in the report is compared, so
        // a new field that depends on the clock or on the directory must be erased here too.
        shown.erase("wallSeconds");
        unseen.erase("wallSeconds");
        EXPECT_EQ(shown, unseen) << "circuit " << circuit;
    }
    log::setLevel(log::Level::Info);
}

TEST(WholeRace, ARaceThatCannotFinishEndsWithAClearMessage) {
    log::setLevel(log::Level::Error);
    TempDir data;
    GameManager::GM.reset();
    Options o;
    o.headless = true;
    o.circuit = 2;
    o.car = 0;
    // race() cannot be used here, as it switches the autopilot on and expects status 0.
    o.autopilot = false;  // nobody drives: the player's car never leaves the grid
    o.until = "finish";
    o.dataDir = data.path;
    o.config = "/nonexistent";
    Engine engine;
    GameServices services = installGameServices(engine, o);
    HeadlessHost host(engine);
    RaceRunResult result;
    EXPECT_EQ(runRace(engine, host, o, services.dataDir, &result), 3);
    EXPECT_FALSE(result.finished);
    EXPECT_NE(result.failure.find("Player has been stuck for 30 s"), std::string::npos)
        << result.failure;
    nlohmann::json r = nlohmann::json::parse(result.reportJson);
    EXPECT_EQ(r["failure"], result.failure);
    EXPECT_TRUE(r["place"].is_null());
    // The 30 s of standing still and the countdown before them fit well within 60 s.
    EXPECT_LT(r["simulatedSeconds"].get<double>(), 60.0) << "the run ends as soon as it is clear";
    log::setLevel(log::Level::Info);
}

TEST(WholeRace, AFrameLimitEndsTheRunThereWithoutAVerdict) {
    log::setLevel(log::Level::Error);
    TempDir data;
    GameManager::GM.reset();
    Options o;
    o.headless = true;
    o.circuit = 3;
    o.car = 1;
    // The countdown is still running at frame 230, so at frame 90 no car can have finished and the
    // place has to be null.
    o.frames = 90;
    o.dataDir = data.path;
    o.config = "/nonexistent";
    Engine engine;
    GameServices services = installGameServices(engine, o);
    HeadlessHost host(engine);
    RaceRunResult result;
    EXPECT_EQ(runRace(engine, host, o, services.dataDir, &result), 0);
    EXPECT_FALSE(result.finished);
    nlohmann::json r = nlohmann::json::parse(result.reportJson);
    EXPECT_FALSE(r.contains("failure"));
    EXPECT_EQ(r["frames"], 90);
    EXPECT_TRUE(r["place"].is_null());
    log::setLevel(log::Level::Info);
}
