// A kill may stop the game between any two operations on its files. Before every write,
// truncate, sync and delete on the store's files during real headless races and quits,
// the files are captured as a kill at that moment would leave them. Each capture must open
// as a healthy store, hold every record stored before (none made worse, none invented),
// and take the next finished race's results. A few races are also killed for real.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "../race/FinishLine.h"
#include "../support/GameRuns.h"
#include "../support/LogCapture.h"
#include "../support/TempDir.h"
#include "../support/TestDisk.h"
#include "platform/core/Log.h"

using namespace lap;
namespace fs = std::filesystem;
using test::Records;
using test::TempDir;
using test::TestDisk;

namespace {

using Files = std::map<std::string, std::string>;  // name in the data folder -> bytes
const char* const kStoreFiles[] = {"settings.db", "settings.db-journal"};

Files capture(const fs::path& dir) {
    Files files;
    for (const char* name : kStoreFiles) {
        std::ifstream f(dir / name, std::ios::binary);
        if (!f) continue;
        std::stringstream bytes;
        bytes << f.rdbuf();
        files[name] = bytes.str();
    }
    return files;
}

void restore(const Files& files, const fs::path& dir) {
    for (const auto& [name, bytes] : files) std::ofstream(dir / name, std::ios::binary) << bytes;
}

bool isBest(const records::RecordKey& row) {
    return row.kind == StoreRule::Kind::Lowest;
}

// Every record of `now` lies between what was stored before the step and what was stored
// after it: counters never go back nor run ahead, best values are never lost nor made
// worse, and a finish counted on a circuit comes with its time and place.
void expectBetween(const Records& now, const Records& before, const Records* after) {
    for (const auto& row : records::table()) {
        std::string key(row.key);
        double v = now.at(key), b = before.at(key);
        if (row.kind == StoreRule::Kind::Counter) {
            EXPECT_GE(v, b) << key << " went back";
            if (after) {
                EXPECT_LE(v, after->at(key)) << key;
            }
        } else if (isBest(row)) {
            if (b > 0) {
                EXPECT_GT(v, 0) << key << " was lost";
                EXPECT_LE(v, b) << key << " got worse";
            }
            if (after && v > 0) {
                EXPECT_GE(v, after->at(key)) << key << " better than any race run";
            }
        } else if (row.kind == StoreRule::Kind::Setting) {
            EXPECT_TRUE(v == b || (after && v == after->at(key))) << key;
        }
    }
    for (std::string n : {"01", "02"}) {
        if (now.at("HasEndedRace" + n + "ATime") > 0) {
            EXPECT_GT(now.at("Race" + n + "LastTimeTotal"), 0)
                << "a finish on circuit " << n << " without its time";
            EXPECT_GT(now.at("PlayerPosition_Race" + n), 0)
                << "a finish on circuit " << n << " without its place";
        }
        if (now.at("HasEndedALapRace" + n + "ATime") > 0) {
            EXPECT_GT(now.at("Race" + n + "LastLapTime"), 0)
                << "laps on circuit " << n << " without a lap time";
        }
        if (double t = now.at("Race" + n + "LastTimeTotal"); t > 0) {
            EXPECT_NEAR(test::shownSeconds(now, "_Race" + n), t, 0.0101)
                << "a time apart from its parts";
        }
        if (double t = now.at("Race" + n + "LastLapTime"); t > 0) {
            EXPECT_NEAR(test::shownSeconds(now, "_Race" + n + "BestLap"), t, 0.0101)
                << "a lap apart from its parts";
        }
    }
}

// The store in `dir` opens healthy (a journal left by the kill is played back), its
// records lie between `before` and `after`, and a race finished on it records its
// results: one second for the race and its one lap beats anything stored, and first
// place too.
void expectWholeAndTakingTheNextFinish(const fs::path& dir, const Records& before,
                                       const Records* after, int circuit) {
    std::shared_ptr<SqliteStore> store;
    {
        test::LogCapture log;
        store = SqliteStore::open(dir);
        EXPECT_TRUE(store->keptAs().empty()) << "moved aside as damaged";
        EXPECT_TRUE(store->writable());
        EXPECT_EQ(log.count("settings store"), 0) << (log.lines.empty() ? "" : log.lines[0]);
    }
    Records now = test::storedRecords(dir);
    expectBetween(now, before, after);
    {
        bool five = circuit == contract::kCircuit02;
        test::FinishLine s({.cars = five ? 5 : 3, .circuit = circuit, .laps = 1}, {}, store);
        test::FinishLine::reading(*s.race, 1.0f);
        test::FinishLine::reading(*s.lap, 1.0f);
        s.driveLap(1);
        store.reset();
    }
    Records next = test::storedRecords(dir);
    std::string n = circuit == contract::kCircuit01 ? "01" : "02";
    EXPECT_EQ(next.at("HasEndedRace" + n + "ATime"), now.at("HasEndedRace" + n + "ATime") + 1);
    EXPECT_EQ(next.at("HasEndedALapRace" + n + "ATime"),
              now.at("HasEndedALapRace" + n + "ATime") + 1);
    EXPECT_FLOAT_EQ(float(next.at("Race" + n + "LastTimeTotal")), 1.0f)
        << "the next finish's time is recorded";
    EXPECT_FLOAT_EQ(float(next.at("Race" + n + "LastLapTime")), 1.0f);
    EXPECT_EQ(next.at("PlayerPosition_Race" + n), 1);
}

struct Step {
    int circuit;  // 0: a start that only changes the quality level and quits
    int car;
    int quality;
};
const Step kSteps[] = {{2, 0, 0}, {3, 1, 0}, {0, 0, 1}, {2, 2, 0}, {3, 0, 0},
                       {0, 0, 0}, {2, 1, 0}, {3, 2, 0}, {0, 0, 2}, {2, 0, 0}};

// Returns whether a race was finished.
bool run(const Step& step, const fs::path& data, uint64_t seed) {
    test::GameRun game(data);
    if (!step.circuit) {
        game.quit(step.quality);
        return false;
    }
    return !game.race(step.circuit, step.car, seed).contains("failure");
}

}  // namespace

TEST(KillTest, AKillAtAnyFileOperationAroundTheSavesLeavesTheRecordsWhole) {
    log::setLevel(log::Level::Error);
    TempDir data;
    std::string folder = data.path.string();
    struct Point {
        size_t step;
        Files files;
    };
    std::vector<Point> points;
    std::vector<Records> stored;  // before each step, and after the last
    std::map<int, int> finished;  // races finished, by circuit
    {
        TestDisk::Default layer;
        size_t stepNow = 0;
        TestDisk::Scoped hook([&](TestDisk::Op, const std::string& path) {
            if (path.rfind(folder + "/settings.db", 0) == 0)
                points.push_back({stepNow, capture(data.path)});
            return SQLITE_OK;
        });
        for (size_t i = 0; i < std::size(kSteps); ++i) {
            stepNow = i;
            stored.push_back(test::storedRecords(data.path));
            if (run(kSteps[i], data.path, 21 + i)) ++finished[kSteps[i].circuit];
        }
        stored.push_back(test::storedRecords(data.path));
    }
    log::setLevel(log::Level::Info);
    std::printf("kill points: %zu over %zu runs of the game\n", points.size(), std::size(kSteps));
    ASSERT_GE(points.size(), 200u);
    EXPECT_GE(finished[2] + finished[3], 5) << "most races get to the finish";
    EXPECT_EQ(stored.back().at("HasEndedRace01ATime"), finished[2]);
    EXPECT_EQ(stored.back().at("HasEndedRace02ATime"), finished[3]);
    EXPECT_EQ(stored.back().at("QualityLevel"), 2);

    for (size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE("kill point " + std::to_string(i) + ", run " + std::to_string(points[i].step));
        TempDir after;
        restore(points[i].files, after.path);
        expectWholeAndTakingTheNextFinish(after.path, stored[points[i].step],
                                          &stored[points[i].step + 1],
                                          i % 2 ? contract::kCircuit02 : contract::kCircuit01);
        if (::testing::Test::HasFailure()) break;  // the first broken point says enough
    }
}

TEST(KillTest, RacesKilledForRealAtTheirStoreChangesLeaveTheRecordsWhole) {
    log::setLevel(log::Level::Error);
    TempDir start;
    run(kSteps[0], start.path, 3);  // a store with a race in it
    Files earlier = capture(start.path);
    Records before = test::storedRecords(start.path);
    // How many store operations a race makes.
    int operations = 0;
    {
        TempDir counting;
        restore(earlier, counting.path);
        TestDisk::Default layer;
        std::string folder = counting.path.string();
        TestDisk::Scoped hook([&](TestDisk::Op, const std::string& path) {
            operations += path.rfind(folder + "/settings.db", 0) == 0;
            return SQLITE_OK;
        });
        run(kSteps[3], counting.path, 5);
    }
    ASSERT_GT(operations, 10);
    const int kills = 10;
    for (int k = 0; k < kills; ++k) {
        int at = 1 + k * (operations - 1) / (kills - 1);
        SCOPED_TRACE("killed at store operation " + std::to_string(at) + " of " +
                     std::to_string(operations));
        TempDir data;
        restore(earlier, data.path);
        std::string folder = data.path.string();
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            TestDisk::Default layer;
            int seen = 0;
            TestDisk::Scoped hook([&](TestDisk::Op, const std::string& path) {
                if (path.rfind(folder + "/settings.db", 0) == 0 && ++seen == at) raise(SIGKILL);
                return SQLITE_OK;
            });
            run(kSteps[3], data.path, 5);
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the race ran past its kill";
        expectWholeAndTakingTheNextFinish(data.path, before, nullptr, contract::kCircuit01);
    }
    log::setLevel(log::Level::Info);
}
