/*
 * Drives the scene's play manager one frame at a time and checks the standings it derives: which
 * cars the player leads, the resulting place, and the place and lap texts. RaceScene supplies the
 * manager, the cars by slot and the two texts; slot 1 is the player. Each test places cars and
 * sets lap or checkpoint counts directly, then calls frame(), because the standings only change
 * when a frame runs. The last test pins how far a step gets when something it needs is absent.
 */
#include <gtest/gtest.h>

#include "RaceFixture.h"

using namespace lap;
using lap::test::RaceScene;

TEST(Standings, PlaceIsOnePlusTheOpponentsNotBehindThePlayer) {
    // Every combination of being ahead of or behind the four opponents, by laps.
    RaceScene s;
    // All five cars share one spot, so distance can't separate them and the lap counts alone
    // decide.
    for (int slot = 1; slot <= 5; ++slot) s.car(slot, Vec3(0, 0, 5));
    // The player's 1 lies between the opponents' 0 and 2, so no pair is ever level on laps.
    s.spm->lapCount01 = 1;
    for (int mask = 0; mask < 16; ++mask) {
        int behind = 0;
        for (int n = 2; n <= 5; ++n) {
            // Bit n - 2 set means the player leads slot n. Mask 5 (binary 0101) puts the player
            // ahead of slots 2 and 4 and behind 3 and 5, so behind is 2 and the place is 3.
            bool ahead = mask & (1 << (n - 2));
            *slotFields(*s.spm, n).lapCount = ahead ? 0.0f : 2.0f;
            behind += ahead ? 0 : 1;
        }
        s.frame();
        SCOPED_TRACE(mask);
        for (int n = 2; n <= 5; ++n)
            EXPECT_EQ(*slotFields(*s.spm, n).aheadOf, bool(mask & (1 << (n - 2))));
        EXPECT_EQ(s.spm->playerPosition, 1 + behind);
        EXPECT_EQ(s.positionText->text, std::to_string(1 + behind));
    }
    // Ahead of 02 and 04, behind 03 and 05: third.
    s.spm->lapCount02 = 0, s.spm->lapCount03 = 2, s.spm->lapCount04 = 0, s.spm->lapCount05 = 2;
    s.frame();
    EXPECT_EQ(s.positionText->text, "3");
}

TEST(Standings, ComparesLapsThenCheckpointsThenStrictlyShorterDistance) {
    struct Case {
        const char* name;
        float playerLap, otherLap;
        int playerCp, otherCp;
        float playerZ, otherZ;  // both heading for their next checkpoint
        bool ahead;
    };
    // With next checkpoint 0 (z = 10) or 1 (z = 20); the distance is |z - checkpoint z|.
    const Case cases[] = {
        {"a lap ahead though further away", 1, 0, 0, 0, 0, 9, true},
        {"a lap behind though nearer", 0, 1, 0, 0, 9, 0, false},
        {"a checkpoint further though further away", 0, 0, 1, 0, 11, 9, true},
        {"a checkpoint behind though nearer", 0, 0, 0, 1, 9, 11, false},
        {"nearer the same checkpoint", 0, 0, 0, 0, 8, 5, true},
        {"further from the same checkpoint", 0, 0, 0, 0, 5, 8, false},
        {"exactly as near: counts as behind", 0, 0, 0, 0, 7, 13, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scene for each case, so no count or distance carries over from the one before.
        RaceScene s;
        s.car(1, Vec3(0, 1, c.playerZ));
        s.car(2, Vec3(0, 1, c.otherZ));
        // At 110 m from checkpoint 0 it never leads the player, so the place depends on slot 02
        // alone.
        s.car(3, Vec3(0, 1, -100));  // far behind
        s.spm->lapCount01 = c.playerLap;
        s.spm->lapCount02 = c.otherLap;
        s.spm->currentCheckpoint01 = c.playerCp;
        s.spm->currentCheckpoint02 = c.otherCp;
        s.frame();
        EXPECT_EQ(s.spm->aheadOfCar02, c.ahead);
        // In the last case both cars are 3 m from z = 10 (at 7 and 13); the tie goes to the
        // opponent, giving place 2.
        EXPECT_EQ(s.spm->playerPosition, c.ahead ? 1 : 2);
    }
}

TEST(Standings, ThreeCarRaceCountsTheAbsentCarsAsBehind) {
    RaceScene s;
    s.car(1, Vec3(0, 1, 0));
    s.car(2, Vec3(0, 1, 5));
    s.car(3, Vec3(0, 1, 6));
    s.frame();
    EXPECT_TRUE(s.spm->aheadOfCar04);
    EXPECT_TRUE(s.spm->aheadOfCar05);
    // Both opponents are nearer the checkpoint (5 m and 4 m against the player's 10 m), and the
    // empty slots 4 and 5 add nothing: 1 + 2 = 3.
    EXPECT_EQ(s.spm->playerPosition, 3);
    EXPECT_FALSE(s.spm->car04);
    EXPECT_NEAR(s.spm->checkpointDistance01, std::sqrt(100.0f), 1e-5f);
    EXPECT_NEAR(s.spm->checkpointDistance03, 4.0f, 1e-5f);
}

TEST(Standings, AnOptionalCarThatLeavesKeepsItsLastTransformButCountsAsBehind) {
    RaceScene s;
    s.car(1, Vec3(0, 1, 0));
    s.car(2, Vec3(0, 1, -20));
    s.car(3, Vec3(0, 1, -20));
    SceneObject& fourth = s.car(4, Vec3(0, 1, 9));
    s.frame();
    // At z = 9 the fourth car is 1 m from the checkpoint and the player 10 m.
    EXPECT_FALSE(s.spm->aheadOfCar04);
    EXPECT_EQ(s.spm->car04.get(), &fourth.transform());
    fourth.setActive(false);
    s.frame();
    EXPECT_TRUE(s.spm->aheadOfCar04);
    // The reference outlives the car's activity, so a set car04 doesn't mean that the car is still
    // racing.
    EXPECT_EQ(s.spm->car04.get(), &fourth.transform());
    EXPECT_EQ(s.spm->playerPosition, 1);
}

TEST(Standings, LapTextShowsTheLapBeingDriven) {
    RaceScene s;
    for (int slot = 1; slot <= 3; ++slot) s.car(slot, Vec3(0.0f));
    s.frame();
    EXPECT_EQ(s.lapText->text, "1");
    s.spm->lapNumber = 3;
    s.spm->lapCount01 = 2;  // the last-but-one lap is done
    s.frame();
    // The text is the completed laps plus one: 0 gives "1" above, 2 gives "3" here.
    EXPECT_EQ(s.lapText->text, "3");
}

TEST(Standings, AMissingCarOrListStopsTheStepWhereItIsNeeded) {
    RaceScene s;
    s.car(1, Vec3(0, 1, 0));
    s.car(2, Vec3(0, 1, 5));
    SceneObject& third = s.car(3, Vec3(0, 1, 6));
    s.frame();
    // A baseline: the later checks for "3" only prove that the text was left alone if it was "3"
    // before.
    ASSERT_EQ(s.positionText->text, "3");
    third.setActive(false);
    // Now 0.5 m from the checkpoint, the player would be shown first if the step ran to its end.
    s.engine.find("Car1")->transform().setPosition(Vec3(0, 1, 9.5f));
    s.frame();  // stops at the missing Car_03: nothing after it changes
    EXPECT_EQ(s.spm->car02.get(), &s.engine.find("Car2")->transform());
    // Still the distance from the first frame, so the cars are looked up before any distance is
    // measured.
    EXPECT_NEAR(s.spm->checkpointDistance01, 10.0f, 1e-5f);
    EXPECT_EQ(s.positionText->text, "3");
    third.setActive(true);
    s.spm->checkpointArray02.clear();
    s.frame();  // player's distance measured, then the missing list of slot 02 stops it
    EXPECT_NEAR(s.spm->checkpointDistance01, 0.5f, 1e-5f);
    EXPECT_EQ(s.positionText->text, "3");
}
