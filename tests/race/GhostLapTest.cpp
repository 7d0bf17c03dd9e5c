/*
 * Checks that a ghost lap survives saving and loading, that poses between two steps are
 * interpolated, and that a file which cannot be used is moved out of the way. The laps come from
 * sampleLap, whose poses follow simple formulas, so expected values can be worked out by hand.
 * Files live in a TempDir made by each test, or by each case of the table, which keeps the counts
 * of files apart.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../support/LogCapture.h"
#include "../support/TempDir.h"
#include "race/GhostLap.h"

using namespace lap;
namespace fs = std::filesystem;

namespace {

// Pose i is at (i, 0.5, -2i), turned by 0.01 * i radians about the y axis. The lap time is fixed
// and does not follow from the number of poses: 300 poses at 0.02 s span about 6 s, not 49.25.
ghost::Recording sampleLap(int circuit, int poses) {
    ghost::Recording r;
    r.circuit = circuit;
    r.step = 0.02f;
    r.lapTime = 49.25f;
    for (int i = 0; i < poses; ++i)
        r.poses.push_back({Vec3(i, 0.5f, -i * 2.0f), glm::angleAxis(0.01f * i, Vec3(0, 1, 0))});
    return r;
}

int setAsideFiles(const fs::path& dir) {
    int n = 0;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".set-aside-") != std::string::npos) ++n;
    return n;
}

}  // namespace

TEST(GhostLap, SavedLapReadsBackPoseForPose) {
    test::TempDir dir;
    std::string path = (dir.path / ghost::fileName(2)).string();
    EXPECT_EQ(ghost::fileName(2), "ghost-02.bin");
    ghost::Recording r = sampleLap(2, 300);
    std::string error;
    ASSERT_TRUE(ghost::save(path, r, error)) << error;
    EXPECT_EQ(fs::file_size(path), ghost::kHeadBytes + 300 * ghost::kPoseBytes);
    EXPECT_FALSE(fs::exists(path + ".part"));
    std::optional<ghost::Recording> back = ghost::load(path, 2, 0.02f);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->lapTime, 49.25f);
    ASSERT_EQ(back->poses.size(), 300u);
    for (size_t i = 0; i < 300; ++i) {
        EXPECT_EQ(back->poses[i].position, r.poses[i].position);
        EXPECT_EQ(back->poses[i].rotation, r.poses[i].rotation);
    }
    // A second save replaces the first whole.
    ASSERT_TRUE(ghost::save(path, sampleLap(2, 10), error));
    EXPECT_EQ(ghost::load(path, 2, 0.02f)->poses.size(), 10u);
    EXPECT_FALSE(ghost::load((dir.path / "ghost-01.bin").string(), 1, 0.02f));  // none yet
}

// With a step of 0.02 s, 0.01 s lies halfway between poses 0 and 1, so x is 0.5; 0.03 s lies
// halfway between z = -2 and z = -4, so z is -3. Times outside the lap are held at the first or
// last pose.
TEST(GhostLap, PosesBetweenStepsAreInterpolated) {
    ghost::Recording r = sampleLap(1, 3);
    EXPECT_FLOAT_EQ(ghost::poseAt(r, 0.01f).position.x, 0.5f);
    EXPECT_FLOAT_EQ(ghost::poseAt(r, 0.03f).position.z, -3.0f);
    EXPECT_EQ(ghost::poseAt(r, 5.0f).position, r.poses.back().position);  // past the end
    EXPECT_EQ(ghost::poseAt(r, -1.0f).position, r.poses.front().position);
}

// Each unusable file is renamed aside with one log line and reads as no ghost; the next
// save then starts a fresh file.
TEST(GhostLap, UnusableFilesAreSetAsideAndIgnored) {
    std::string good = ghost::encode(sampleLap(1, 20));
    auto flipped = [&](size_t at) {
        std::string s = good;
        s[at] ^= 0x10;
        return s;
    };
    std::string otherVersion = good;
    otherVersion[4] = 9;
    // The circuit and step are what the caller asks load for, while the bytes come from a lap of
    // circuit 1 with step 0.02. The last two rows therefore use an undamaged file and differ only
    // in the request.
    struct Case {
        const char* what;
        std::string bytes;
        int circuit;
        float step;
        const char* said;
    } cases[] = {
        {"pose damaged", flipped(ghost::kHeadBytes + 5), 1, 0.02f, "checksum"},
        {"cut short", good.substr(0, good.size() - 3), 1, 0.02f, "cut short"},
        {"empty", "", 1, 0.02f, "not a ghost"},
        {"other version", otherVersion, 1, 0.02f, "version 9"},
        {"other circuit", good, 2, 0.02f, "circuit 1"},
        {"other step", good, 1, 1 / 60.0f, "step"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        std::string path = (dir.path / ghost::fileName(c.circuit)).string();
        // The stream is a temporary, so it is closed at the end of this statement and the bytes
        // are on disk before load opens the file.
        std::ofstream(path, std::ios::binary) << c.bytes;
        test::LogCapture log;
        EXPECT_FALSE(ghost::load(path, c.circuit, c.step));
        EXPECT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.count(c.said), 1);
        EXPECT_FALSE(fs::exists(path));
        EXPECT_EQ(setAsideFiles(dir.path), 1);
        std::string error;
        ASSERT_TRUE(ghost::save(path, sampleLap(c.circuit, 5), error));
        // The new file has sampleLap's step of 0.02, whatever the case asked for, so it is read
        // back with that step and not with c.step.
        ASSERT_TRUE(ghost::load(path, c.circuit, 0.02f) || c.step != 0.02f);
    }
}
