#include <gtest/gtest.h>

#include "RaceFixture.h"
#include "race/Goal.h"

using namespace lap;

// A car is built of several colliders, and a stopped car can roll back over the line: once
// it has finished, more entries into the finish line change nothing.
TEST(FinishLine, AFinishedCarsLaterEntriesCountNoLaps) {
    test::RaceScene race(2);
    race.spm->lapNumber = 1;
    SceneObject& finish = *race.checkpoints.back();
    Goal& goal = finish.addComponent<Goal>();
    SceneObject& car = race.car(2, {0, 0, 0});
    Collider& hull = *car.getComponent<Collider>();
    race.spm->currentCheckpoint02 = int(race.checkpoints.size()) - 1;
    goal.onTriggerEnter(hull);
    ASSERT_TRUE(race.spm->carWinner02);
    ASSERT_EQ(race.spm->lapCount02, 1);
    ASSERT_EQ(race.spm->carsArrived, 1);
    goal.onTriggerEnter(hull);  // the second collider, or the car rolling back in
    EXPECT_EQ(race.spm->lapCount02, 1);
    EXPECT_EQ(race.spm->currentCheckpoint02, int(race.checkpoints.size()) - 1)
        << "left on the finish line";
    EXPECT_EQ(race.spm->carsArrived, 1);
}
