#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../support/GameRuns.h"
#include "../support/TempDir.h"
#include "race/GhostCar.h"
#include "race/GhostLap.h"

using namespace lap;

namespace {

nlohmann::json race(test::GameRun& run, float skill, bool ghost) {
    return run.race(2, 2, 7, [&](Options& o) {
        o.autopilotSkill = skill;
        o.ghost = ghost;
    });
}

}  // namespace

// The same races on two folders, the ghost drawn in one and not in the other: a slow race
// keeps its best lap, a faster one replaces it, a slower one after that leaves it alone,
// and the ghost driving beside the player never changes a race.
TEST(GhostRun, BestLapIsKeptAndReplacedAndTheGhostChangesNothing) {
    test::TempDir shown, hidden;
    test::GameRun a(shown.path);
    const float skills[] = {0.3f, 0.8f, 0.3f};
    std::string kept[3];
    std::vector<std::string> hashes;
    for (int i = 0; i < 3; ++i) {
        nlohmann::json report = race(a, skills[i], true);
        hashes.push_back(report["stateHash"].get<std::string>());
        kept[i] = test::readFile(shown.path / "ghost-01.bin");
        ghost::Recording r;
        std::string why;
        ASSERT_TRUE(ghost::decode(kept[i], r, why)) << why;
        EXPECT_EQ(r.circuit, 1);
        EXPECT_FLOAT_EQ(r.lapTime, float(test::storedRecords(shown.path)["Race01LastLapTime"]));
        EXPECT_NEAR(r.poses.size() * r.step, r.lapTime, 0.1f);
        if (i == 0) continue;
        // The ghost drove beside the player from each lap's start, on turning wheels.
        GhostCar& g = *a.engine.find("GhostLap")->getComponent<GhostCar>();
        ASSERT_NE(g.ghostObject(), nullptr);
        int wheelParts = 0;
        for (Transform* part : g.ghostObject()->transform().children())
            wheelParts += part->object().name() == "GhostWheel";
        EXPECT_GE(wheelParts, 4);
        EXPECT_GT(g.rolled(), 2 * 700.0f) << "more than two laps of the first circuit";
    }
    EXPECT_NE(kept[1], kept[0]);  // the faster race set a new best lap
    EXPECT_EQ(kept[2], kept[1]);
    test::GameRun b(hidden.path);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(race(b, skills[i], false)["stateHash"].get<std::string>(), hashes[i]);
    }
}
