/*
 * Checks how a trigger entry moves a car's checkpoint index on, how the player's checkpoints are
 * tinted, and how a gate switches on the trigger after it. Several tests call onTriggerEnter by
 * hand; the two that expect a failure go through the engine's dispatchTriggerEnter, which turns it
 * into a logged error that ErrorLog collects. One test lets the physics produce the entries frame
 * by frame. Each test builds its own RaceScene, so no index or tint carries over.
 */
#include <gtest/gtest.h>

#include "RaceFixture.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "race/PositionsTriggers.h"

using namespace lap;
using lap::test::RaceScene;

namespace {

// The object must carry the collider itself: the result is dereferenced unchecked and children are
// not searched.
Collider& colliderOf(SceneObject& o) {
    return *o.getComponent<Collider>();
}

// The sink holds a pointer to this object, so it has to be removed before the object dies, or a
// later log line would write into a dead vector.
struct ErrorLog {
    std::vector<std::string> lines;
    int id;
    ErrorLog() {
        id = log::addSink([this](log::Level l, std::string_view m) {
            if (l == log::Level::Error) lines.emplace_back(m);
        });
    }
    ~ErrorLog() { log::removeSink(id); }
};

}  // namespace

TEST(Checkpoints, OnlyTheNextCheckpointMovesTheIndexOn) {
    RaceScene s;
    SceneObject& player = s.car(1, Vec3(0.0f));
    s.spm->currentCheckpoint01 = 2;
    s.checkpoint(3).onTriggerEnter(colliderOf(player));  // a shortcut: ignored
    EXPECT_EQ(s.spm->currentCheckpoint01, 2);
    s.checkpoint(1).onTriggerEnter(colliderOf(player));  // driving back through: ignored
    EXPECT_EQ(s.spm->currentCheckpoint01, 2);
    s.checkpoint(2).onTriggerEnter(colliderOf(player));
    EXPECT_EQ(s.spm->currentCheckpoint01, 3);
    s.checkpoint(3).onTriggerEnter(colliderOf(player));
    EXPECT_EQ(s.spm->currentCheckpoint01, 4);  // now on the finish line's element
}

// Entries are sent in the order 4, 2, stranger, and only slots 4 and 2 go from 0 to 1, so the slot
// comes from the car and not from who arrives first.
TEST(Checkpoints, EachCarAdvancesItsOwnSlotAndOtherTagsChangeNothing) {
    RaceScene s;
    SceneObject& fourth = s.car(4, Vec3(0.0f));  // no standings test of its existence here
    SceneObject& second = s.car(2, Vec3(0.0f));
    SceneObject& stranger = s.engine.createObject("Stranger");
    stranger.addComponent<BoxCollider>();
    s.checkpoint(0).onTriggerEnter(colliderOf(fourth));
    s.checkpoint(0).onTriggerEnter(colliderOf(second));
    s.checkpoint(0).onTriggerEnter(colliderOf(stranger));
    EXPECT_EQ(s.spm->currentCheckpoint04, 1);
    EXPECT_EQ(s.spm->currentCheckpoint02, 1);
    EXPECT_EQ(s.spm->currentCheckpoint01, 0);
    EXPECT_EQ(s.spm->currentCheckpoint03, 0);
    EXPECT_EQ(s.spm->currentCheckpoint05, 0);
}

// The twin stands exactly where checkpoint 0 stands, but its transform is not an element of the
// scene's list, so the player's index stays at 0.
TEST(Checkpoints, TheSameTransformCountsNotTheSamePlace) {
    RaceScene s;
    SceneObject& player = s.car(1, Vec3(0.0f));
    SceneObject& twin = s.engine.createObject("Twin");
    twin.transform().setPosition(s.checkpoints[0]->transform().position());
    auto& twinCheckpoint = twin.addComponent<Checkpoint>();
    twinCheckpoint.onTriggerEnter(colliderOf(player));
    EXPECT_EQ(s.spm->currentCheckpoint01, 0);
}

TEST(Checkpoints, VisualAidMakesOnlyThePlayersNextCheckpointStrong) {
    RaceScene s;
    SceneObject& player = s.car(1, Vec3(0.0f));
    SceneObject& opponent = s.car(2, Vec3(0.0f));
    s.checkpoint(0).onTriggerEnter(colliderOf(opponent));
    EXPECT_EQ(s.tint(0), (Color{1, 1, 1, 1}));  // nothing tinted before the player's first
    // After gate k the index is k + 1, and that element alone gets alpha 0.8. For k = 3 the strong
    // one is element 4, the finish line's own.
    for (int k = 0; k < 4; ++k) {
        s.checkpoint(k).onTriggerEnter(colliderOf(player));
        SCOPED_TRACE(k);
        for (int i = 0; i <= 4; ++i) {
            Color c = s.tint(i);
            EXPECT_EQ(c.r, 255.0f);
            EXPECT_EQ(c.g, 0.0f);
            EXPECT_EQ(c.b, 0.0f);
            EXPECT_FLOAT_EQ(c.a, i == k + 1 ? 0.8f : 0.2f);
        }
    }
}

TEST(Checkpoints, AnElementWithoutRendererStopsTheTintingThere) {
    RaceScene s;
    SceneObject& player = s.car(1, Vec3(0.0f));
    ErrorLog errors;
    SceneObject& bare = s.engine.createObject("Bare");
    s.spm->checkpointArray01[2] = &bare.transform();
    // The failure is one logged error; the index has moved on before it.
    s.engine.dispatchTriggerEnter(*s.checkpoints[0], colliderOf(player));
    EXPECT_EQ(s.spm->currentCheckpoint01, 1);
    EXPECT_FLOAT_EQ(s.tint(0).a, 0.2f);
    // Element 1 is the player's next checkpoint, yet it is still weak: the weak pass broke off at
    // element 2, so the strong tint was never reached.
    EXPECT_FLOAT_EQ(s.tint(1).a, 0.2f);
    EXPECT_FLOAT_EQ(s.tint(3).a, 1.0f);  // after the bare element: untouched
    EXPECT_EQ(errors.lines.size(), 1u);
}

// Here the index stays at 0, unlike with the bare element above: the environment is needed before
// the index moves.
TEST(Checkpoints, WithoutEnvironmentAnEntryChangesNothing) {
    RaceScene s;
    SceneObject& player = s.car(1, Vec3(0.0f));
    s.engine.find(contract::kEnvironment)->setActive(false);
    ErrorLog errors;
    s.engine.dispatchTriggerEnter(*s.checkpoints[0], colliderOf(player));
    EXPECT_EQ(s.spm->currentCheckpoint01, 0);
    EXPECT_EQ(errors.lines.size(), 1u);
}

// The player tag sits on the two child parts, not on the body's object, so each part's collider
// enters as the player. Both reach a gate together, and the second entry must not count again.
TEST(Checkpoints, ACarWithTwoCollidersDrivingThroughAdvancesOncePerCheckpoint) {
    RaceScene s(2);
    installPhysics(s.engine);
    SceneObject& car = s.engine.createObject("PlayerCar");
    car.transform().setPosition(Vec3(0, 1, 0));
    auto& rb = car.addComponent<RigidBody>();
    rb.useGravity = false;
    for (float x : {-0.5f, 0.5f}) {
        SceneObject& part = s.engine.createObject("Part", &car);
        part.setTag(std::string(contract::kTagPlayer));
        part.transform().setLocalPosition(Vec3(x, 0, 0));
        part.addComponent<BoxCollider>().size = Vec3(1, 1, 4);
    }
    rb.setVelocity(Vec3(0, 0, 10));
    int advances = 0, last = 0;
    // 240 frames at 60 a second are 4 s, so 10 units a second carry the car about 40 units. Two
    // changes and a final index of 2 mean one step per checkpoint; a double step would give fewer
    // changes.
    for (int i = 0; i < 240; ++i) {
        s.frame();
        if (s.spm->currentCheckpoint01 != last) ++advances;
        last = s.spm->currentCheckpoint01;
    }
    EXPECT_GT(car.transform().position().z, 30.0f);  // past both checkpoints and the finish
    EXPECT_EQ(s.spm->currentCheckpoint01, 2);
    EXPECT_EQ(advances, 2);
    EXPECT_FLOAT_EQ(s.tint(2).a, 0.8f);
}

TEST(PositionsTriggers, AnyEntrySwitchesTheNextTriggerOn) {
    RaceScene s;
    SceneObject& next = s.engine.createObject("Next");
    next.setActive(false);
    SceneObject& gate = s.engine.createObject("Gate");
    gate.addComponent<PositionsTriggers>().nextTrig = &next;
    SceneObject& anything = s.engine.createObject("Anything");
    anything.addComponent<SphereCollider>();
    s.engine.dispatchTriggerEnter(gate, colliderOf(anything));
    EXPECT_TRUE(next.activeSelf());
}
