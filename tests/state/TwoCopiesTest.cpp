// Two copies of the game, each a process of its own, on one data folder: both start and
// read their records, both race, and they quit in either order. Neither may undo the
// other's progress.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "../support/GameRuns.h"
#include "../support/TempDir.h"
#include "platform/core/Log.h"

using namespace lap;
namespace fs = std::filesystem;

namespace {

// A copy of the game in a child process, doing one thing at a time when told to: start
// (and read), race, quit. Each step answers with one line.
class Copy {
public:
    // Sets up one pipe for step letters and one for answers, then forks. The parent returns at
    // once, while the child stays inside the constructor and serves steps until it exits. A failed
    // pipe or fork leaves pid_ at -1, so check running() before asking for a step.
    Copy(const fs::path& data, int circuit, int car, uint64_t seed) {
        if (pipe(command_) != 0 || pipe(answer_) != 0) return;
        pid_ = fork();
        if (pid_ != 0) {
            close(command_[0]);
            close(answer_[1]);
            return;
        }
        // The child sees the end of its input only when no process holds the write end any more. A
        // copy forked later inherits the earlier one's write end, so without a 'q' the later copy
        // has to be destroyed first, as locals in one scope are.
        close(command_[1]);
        close(answer_[0]);
        log::setLevel(log::Level::Error);
        // Made on 's' and not at the fork, so the engine and its store are opened inside the
        // child. 'r' and 'q' use it unchecked: 's' has to come first.
        std::unique_ptr<test::GameRun> game;
        char c;
        while (read(command_[0], &c, 1) == 1) {
            std::string line = "done";
            if (c == 's') game = std::make_unique<test::GameRun>(data);
            if (c == 'r') line = game->race(circuit, car, seed).dump();
            if (c == 'q') game->quit(GameManager::GM->qualityLevel);
            line += "\n";
            if (write(answer_[1], line.data(), line.size()) != ssize_t(line.size())) break;
            if (c == 'q') break;
        }
        // Leaves without unwinding: the child must not return into the test body, and the game's
        // destructor does not run, so only what was written by then counts.
        _exit(0);
    }
    ~Copy() {
        if (pid_ <= 0) return;
        close(command_[1]);
        close(answer_[0]);
        waitpid(pid_, nullptr, 0);
    }
    bool running() const { return pid_ > 0; }
    // Blocks until the whole answer line has come, so copies asked in turn do not overlap. A child
    // that ends early yields only what it had sent so far.
    std::string ask(char step) {
        if (write(command_[1], &step, 1) != 1) return {};
        std::string line;
        char c;
        while (read(answer_[0], &c, 1) == 1 && c != '\n') line += c;
        return line;
    }

private:
    pid_t pid_ = -1;
    int command_[2] = {-1, -1}, answer_[2] = {-1, -1};
};

}  // namespace

TEST(TwoCopies, RacingOnOneDataFolderAndQuittingInEitherOrderKeepTheBetterOfEachBestAndEveryCount) {
    for (bool firstQuitsFirst : {true, false}) {
        SCOPED_TRACE(firstQuitsFirst ? "the first copy quits first"
                                     : "the second copy quits first");
        test::TempDir data;
        {
            // Earlier runs: five races, records that both copies can beat.
            auto s = SqliteStore::open(data.path);
            records::declareTo(*s);
            s->setInt("HasEndedRace01ATime", 5);
            s->setInt("HasEndedALapRace01ATime", 15);
            // The total and its shown parts have to agree: 200 s is 3 * 60 + 20, and the best lap
            // below, 70 s, is 60 + 10.
            s->setFloat("Race01LastTimeTotal", 200.0f);
            s->setInt("RecordMinutesNumber_Race01", 3);
            s->setInt("RecordSecondsNumber_Race01", 20);
            s->setFloat("Race01LastLapTime", 70.0f);
            s->setInt("RecordMinutesNumber_Race01BestLap", 1);
            s->setInt("RecordSecondsNumber_Race01BestLap", 10);
            s->setInt("PlayerPosition_Race01", 3);
            s->setInt("QualityLevel", 1);
            ASSERT_TRUE(s->save());
        }
        Copy a(data.path, contract::kCircuit01, 0, 31), b(data.path, contract::kCircuit01, 1, 32);
        ASSERT_TRUE(a.running() && b.running());
        // Both copies read the folder before either races, so both begin from 5 finished races. If
        // the later one to quit simply wrote its own total, the folder would end at 6 instead of
        // 7.
        ASSERT_EQ(a.ask('s'), "done");
        ASSERT_EQ(b.ask('s'), "done");
        nlohmann::json races[] = {nlohmann::json::parse(a.ask('r')),
                                  nlohmann::json::parse(b.ask('r'))};
        if (firstQuitsFirst) {
            EXPECT_EQ(a.ask('q'), "done");
            EXPECT_EQ(b.ask('q'), "done");
        } else {
            EXPECT_EQ(b.ask('q'), "done");
            EXPECT_EQ(a.ask('q'), "done");
        }

        int finished = 0, laps = 0, place = 3;
        float bestRace = 200.0f, bestLap = 70.0f;
        for (const auto& r : races) {
            ASSERT_FALSE(r.contains("failure")) << r["failure"];
            finished += 1;
            laps += int(r["lapTimes"].size());
            place = std::min(place, r["place"].get<int>());
            bestRace = std::min(bestRace, r["raceTime"].get<float>());
            for (const auto& l : r["lapTimes"]) bestLap = std::min(bestLap, l.get<float>());
        }
        test::Records after = test::storedRecords(data.path);
        std::printf(
            "two copies: finished races %g, laps %g, best race %.2f s, best lap %.2f s, place %g\n",
            after["HasEndedRace01ATime"], after["HasEndedALapRace01ATime"],
            after["Race01LastTimeTotal"], after["Race01LastLapTime"],
            after["PlayerPosition_Race01"]);
        EXPECT_EQ(after["HasEndedRace01ATime"], 5 + finished) << "no counter goes back";
        EXPECT_EQ(after["HasEndedALapRace01ATime"], 15 + laps);
        EXPECT_FLOAT_EQ(float(after["Race01LastTimeTotal"]), bestRace) << "the better of the two";
        // The parts go down to hundredths only, so the shown time may be off by 0.01 s, with a
        // little room for float rounding.
        EXPECT_NEAR(test::shownSeconds(after, "_Race01"), bestRace, 0.0101)
            << "the time's parts go with it";
        // Lap times in the report come from the race clock; the record from the lap clock.
        EXPECT_NEAR(after["Race01LastLapTime"], bestLap, 0.05);
        EXPECT_EQ(after["PlayerPosition_Race01"], place);
        EXPECT_EQ(after["QualityLevel"], 1) << "neither copy changed the setting";
    }
}
