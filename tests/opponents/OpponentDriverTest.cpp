/*
 * Checks two opponent drivers that follow path nodes, brake, push the car's body and switch its
 * engine sound. A test lays out nodes, adds a driver, sets the race flags by hand, then runs
 * physics steps and reads velocity, brake torque, steering or the current node. With gravity and
 * drag at zero, a push F adds F / 1200 * 0.02 to the forward speed in one step, which is where the
 * expected velocities come from. The drivers choose the push for the following step, so a changed
 * flag shows in the velocity one step late.
 */
#include <gtest/gtest.h>

#include "../platform/physics/PhysicsFixtures.h"
#include "ads/AdmobManager.h"
#include "opponents/AIWheelRearDrive.h"
#include "opponents/AIWheelRearDrive02.h"
#include "platform/store/SettingsStore.h"
#include "race/ScenePlayManager.h"
#include "screens/PlayMenuManager.h"
#include "state/GameManager.h"
#include "state/SceneContract.h"
#include "track/RayCasts.h"

using namespace lap;

namespace {

// A car floating in a world without gravity, so pushes show in its velocity and nothing
// else moves it; the race objects the drivers look up are there.
struct OpponentScene : test::PhysicsScene {
    ScenePlayManager* spm = nullptr;
    PlayMenuManager* menu = nullptr;
    SceneObject* path = nullptr;
    Car c;
    AudioClipPtr idle = std::make_shared<AudioClip>(), full = std::make_shared<AudioClip>();

    OpponentScene() {
        // GM is static and outlives a test, so a manager left by an earlier scene is dropped
        // before the new one is added.
        GameManager::GM.reset();
        engine.setService<SettingsStore>(std::make_shared<MemoryStore>());
        physics.setGravity({0, 0, 0});
        SceneObject& g = object(std::string(contract::kGameManagerObject));
        g.addComponent<AudioSource>();
        g.addComponent<GameManager>().blackScreenMain = &object("ExitPanel", {0, 0, 0}, &g);
        object(std::string(contract::kAdmobManagerObject)).addComponent<AdmobManager>();
        spm = &object(std::string(contract::kEnvironment)).addComponent<ScenePlayManager>();
        spm->setEnabled(false);  // the tests set the flags the standings would write
        SceneObject& canvas = object(std::string(contract::kCanvas));
        menu = &canvas.addComponent<PlayMenuManager>();
        menu->setEnabled(false);  // only its flags are read here
        path = &object("Path");
        c = car({0, 0, 0});
        c.body->drag = 0;
    }
    // Nodes become children of the path in the order they are created, and that order is the one
    // the car drives them in.
    SceneObject& node(const Vec3& p) { return object("Node", p, path); }

    template <class Driver>
    Driver& driver(int number) {
        // The fields are filled right after the component is added and before any step runs.
        // Wheels 0 and 1 are the front pair, 2 and 3 the rear pair; wheel 2 supplies the speed
        // that the engine sound depends on.
        Driver& d = c.root->addComponent<Driver>();
        d.wheelRear = c.wheels[2];
        d.carSound = &c.root->addComponent<AudioSource>();
        d.path = &path->transform();
        d.carNumber = number;
        d.ralenti = idle;
        d.maxSpeed = full;
        return d;
    }
    // Beyond the common setup this variant needs the body it pushes and a RayCasts component,
    // whose slope flags the tests set directly.
    AIWheelRearDrive02& driver02(int number) {
        auto& d = driver<AIWheelRearDrive02>(number);
        d.rb = c.body;
        SceneObject& probe = object("Probe", {0, 0, 0}, c.root);
        d.rayCasts = &probe.addComponent<RayCasts>();
        return d;
    }
    // Converts turns per minute to radians per second: 150 rpm is about 15.7.
    void setRpm(float rpm) { c.wheels[2]->state.value.angularVelocity = rpm * 6.2831853f / 60.0f; }
    float brake(int i) const { return c.wheels[i]->brakeTorque; }
};

}  // namespace

TEST(OpponentDriver, FirstVariantPushesWithLastStepsChoice) {
    OpponentScene s;
    s.node({0, 0, 50});
    auto& d = s.driver<AIWheelRearDrive>(1);
    s.spm->blockAction = true;
    s.spm->carWinner01 = true;  // held after the player's finish: pushed, not driven
    s.steps(1);
    EXPECT_NEAR(s.c.body->velocity().z, 10000.0f / 1200.0f * 0.02f, 1e-4)
        << "the first step uses the initial push";
    EXPECT_EQ(d.extraForce, 0) << "the player is not ahead: no push next step";
    s.spm->aheadOfCar02 = true;
    s.steps(1);
    EXPECT_NEAR(s.c.body->velocity().z, 10000.0f / 1200.0f * 0.02f, 1e-4)
        << "this step pushed with 0";
    EXPECT_EQ(d.extraForce, 6000);
    // The third step uses the 6000 chosen in the second. The speeds add up as (10000 + 0 + 6000) /
    // 1200 * 0.02, about 0.267.
    s.steps(1);
    EXPECT_NEAR(s.c.body->velocity().z, 16000.0f / 1200.0f * 0.02f, 1e-4);
}

TEST(OpponentDriver, FirstVariantReadsSlotTwoForNumberOneAndSlotThreeForAnyOther) {
    struct Case {
        int number;
        bool stop02, stop03;
        float front, rear;
    } cases[] = {{1, true, false, 12000, 50000}, {1, false, true, 0, 0},
                 {2, false, true, 12000, 50000}, {3, false, true, 12000, 50000},
                 {3, true, false, 0, 0},         {7, false, true, 12000, 50000}};
    for (const Case& k : cases) {
        OpponentScene s;
        s.node({0, 0, 50});
        s.driver<AIWheelRearDrive>(k.number);
        s.spm->stopCar02 = k.stop02;
        s.spm->stopCar03 = k.stop03;
        s.steps(1);
        SCOPED_TRACE(k.number);
        EXPECT_EQ(s.brake(0), k.front);
        EXPECT_EQ(s.brake(1), k.front);
        EXPECT_EQ(s.brake(2), k.rear);
        EXPECT_EQ(s.brake(3), k.rear);
    }
}

TEST(OpponentDriver, SecondVariantSlotsPushTableAndFirstBackwardPush) {
    for (int number = 1; number <= 4; ++number) {
        OpponentScene s;
        s.node({0, 0, 50});
        auto& d = s.driver02(number);
        s.spm->blockAction = true;
        s.spm->carWinner01 = true;
        // On the flat the push is scaled by 0.6, so the initial -10000 yields -6000 / 1200 * 0.02
        // = -0.1.
        d.rayCasts->onFlat = true;
        s.steps(1);
        SCOPED_TRACE(number);
        EXPECT_NEAR(s.c.body->velocity().z, -10000.0f * 0.6f / 1200.0f * 0.02f, 1e-4)
            << "a backward first push";
        EXPECT_EQ(d.PARACHUTE, AIWheelRearDrive02::pushFor(number, false));
        // Opponent number n listens to the flags of car n + 1, so index number - 1 selects
        // stopCar02 for number 1 and stopCar05 for number 4.
        bool* stops[4] = {&s.spm->stopCar02, &s.spm->stopCar03, &s.spm->stopCar04,
                          &s.spm->stopCar05};
        bool* aheads[4] = {&s.spm->aheadOfCar02, &s.spm->aheadOfCar03, &s.spm->aheadOfCar04,
                           &s.spm->aheadOfCar05};
        *aheads[number - 1] = true;
        s.steps(1);
        EXPECT_EQ(d.PARACHUTE, AIWheelRearDrive02::pushFor(number, true));
        *stops[number - 1] = true;
        // The speed is read after the second step, which still pushed, so the comparison covers
        // the stopped step alone.
        Vec3 v = s.c.body->velocity();
        s.steps(1);
        EXPECT_EQ(s.brake(0), 20000);
        EXPECT_EQ(s.brake(3), 20000);
        EXPECT_NEAR(s.c.body->velocity().z, v.z, 1e-5) << "a stopped opponent is not pushed";
    }
    // The push table as the game was tuned: (opponent number, player ahead) -> push.
    struct Push {
        int number;
        bool ahead;
        float push;
    } table[] = {{1, true, 93000}, {1, false, 88000}, {2, true, 91000}, {2, false, 87500},
                 {3, true, 83300}, {3, false, 81300}, {4, true, 83600}, {4, false, 81600}};
    for (const Push& p : table)
        EXPECT_EQ(AIWheelRearDrive02::pushFor(p.number, p.ahead), p.push) << p.number << p.ahead;
}

TEST(OpponentDriver, TheSecondVariantLowersItsCentreOfMass) {
    OpponentScene s;
    s.node({0, 0, 50});
    auto& d = s.driver02(1);
    // One step is enough for the driver's number, the body's centre of mass and the driver's own
    // vector to agree; x and z stay 0.
    s.steps(1);
    EXPECT_EQ(d.centerMass, -0.64f);
    EXPECT_EQ(s.c.body->centerOfMass(), Vec3(0, -0.64f, 0)) << "the body's own, read back";
    EXPECT_EQ(d.centerMassVector, Vec3(0, -0.64f, 0));
}

TEST(OpponentDriver, SecondVariantWithoutASlotNeitherBrakesNorPushesButDrives) {
    OpponentScene s;
    s.node({10, 0, 10});
    auto& d = s.driver02(5);
    // A slope flag is set so that the slope factor is not 0. Otherwise the missing push could come
    // from the factor and not from the missing slot.
    d.rayCasts->onSlopeUp = true;
    // 77 is a marker value: finding it again after the step shows that the brake was not written
    // at all, not even with 0.
    for (auto* w : s.c.wheels) w->brakeTorque = 77;
    s.steps(1);
    EXPECT_EQ(s.brake(0), 77);
    EXPECT_EQ(d.PARACHUTE, -10000) << "no slot: the push value is never rewritten";
    EXPECT_NEAR(s.c.body->velocity().z, 0, 1e-3) << "no push";
    EXPECT_EQ(s.c.wheels[2]->motorTorque, d.maxTorque);
    EXPECT_GT(s.c.wheels[0]->steerAngle, 0) << "it still steers toward its node";
}

TEST(OpponentDriver, SlopeFactorsOfTheSecondVariant) {
    struct Case {
        bool up, down, flat;
        float factor;
    } cases[] = {{true, false, false, 0.91f},
                 {false, true, false, 0.21f},
                 {false, false, true, 0.6f},
                 {false, false, false, 0}};
    for (const Case& k : cases) {
        OpponentScene s;
        s.node({0, 0, 50});
        auto& d = s.driver02(1);
        // Replaces the initial push of -10000, and the first step uses it as set. Uphill this
        // gives 12000 * 0.91 / 1200 * 0.02 = 0.182, downhill 0.042, on the flat 0.12 and without a
        // flag 0.
        d.PARACHUTE = 12000;
        s.spm->blockAction = true;
        s.spm->carWinner01 = true;
        d.rayCasts->onSlopeUp = k.up;
        d.rayCasts->onSlopeDown = k.down;
        d.rayCasts->onFlat = k.flat;
        s.steps(1);
        EXPECT_NEAR(s.c.body->velocity().z, 12000 * k.factor / 1200 * 0.02f, 1e-4) << k.factor;
    }
}

TEST(OpponentDriver, NeitherVariantPushesWhileTheCarsWaitForTheStart) {
    for (bool second : {false, true}) {
        SCOPED_TRACE(second ? "second variant" : "first variant");
        OpponentScene s;
        s.node({0, 0, 50});
        if (second)
            s.driver02(1).rayCasts->onSlopeUp = true;
        else
            s.driver<AIWheelRearDrive>(1);
        // Here carWinner01 stays false, unlike in the push tests above. blockAction alone means
        // waiting for the start, and then even the initial push is held back.
        s.spm->blockAction = true;
        s.spm->aheadOfCar02 = true;
        s.steps(3);
        EXPECT_EQ(s.c.body->velocity(), Vec3(0.0f));
        s.spm->blockAction = false;  // "GO!"
        s.steps(2);
        // The absolute value accepts a push in either direction, because the second variant's
        // initial push points backward.
        EXPECT_GT(std::abs(s.c.body->velocity().z), 0.1f) << "pushed once released";
    }
}

TEST(OpponentDriver, ANodeAtExactlyTheReachDistanceIsNotPassed) {
    OpponentScene s;
    SceneObject& n0 = s.node({0, 0, 4.5f});
    s.node({0, 0, 100});
    auto& d = s.driver<AIWheelRearDrive>(1);
    // Without a push the car stays at the origin, so the distance to the node is exactly the z
    // that the test gives it.
    d.extraForce = 0;
    // Nodes are still passed while the cars are held, so the path logic can be tested without
    // driving.
    s.spm->blockAction = true;
    s.steps(1);
    EXPECT_EQ(d.currentNode, 0);
    // The reach test is a strict "less than": 4.5 does not count and 4.49 does. The following node
    // is 100 m away, so the index then stays at 1.
    n0.transform().setPosition({0, 0, 4.49f});
    s.steps(1);
    EXPECT_EQ(d.currentNode, 1);
    s.steps(1);
    EXPECT_EQ(d.currentNode, 1) << "one node at most per step, and only when reached";
}

TEST(OpponentDriver, ANodeBehindTheCarIsPassedOnceTheNextOneIsNearer) {
    // The car at the origin facing +z; reach 8 m, as the second variant's.
    struct Case {
        const char* what;
        Vec3 node, next;
        // Beyond the reach a node counts as passed only when it lies behind the car and the next
        // one is nearer. The node at (11.5, 0, -4.7) is about 12.4 m away: a next node at 10.8 m
        // replaces it, one at 18 m does not. The last case has a nearer next node too, but its own
        // node is still ahead.
        bool passed;
    } cases[] = {
        {"within reach", {0, 0, 7.9f}, {0, 0, 40}, true},
        {"beside, farther than the reach, next ahead far off",
         {11.3f, 0, -0.1f},
         {20, 0, 30},
         false},
        {"behind and the next nearer", {11.5f, 0, -4.7f}, {9, 0, 6}, true},
        {"behind, the next farther", {11.5f, 0, -4.7f}, {15, 0, 10}, false},
        {"ahead, the next nearer: still to be reached", {11.5f, 0, 3}, {9, 0, 1}, false},
    };
    OpponentScene s;
    Transform& car = s.c.root->transform();
    for (const Case& c : cases)
        EXPECT_EQ(OpponentDriver::nodePassed(car, c.node, c.next, 8.0f), c.passed) << c.what;

    // In a step: a node 11 m off to the right and behind is left for the next one.
    s.node({11.5f, 0, -4.7f});
    s.node({9, 0, 6});
    s.node({0, 0, 60});
    auto& d = s.driver02(1);
    s.steps(1);
    // Node 1 is about 10.8 m away, outside the reach of 8, so the step stops there.
    EXPECT_EQ(d.currentNode, 1);
}

TEST(OpponentDriver, WithOneNodeTheNextNodeIsItself) {
    OpponentScene s;
    s.node({0, 0, 1});
    auto& d = s.driver02(2);
    // The node 1 m ahead is well within this reach, so it counts as passed and the index has to
    // wrap from the last node to 0 without running past the end.
    d.sensibilityCheckP = 8;
    s.steps(3);
    EXPECT_EQ(d.currentNode, 0);
}

TEST(OpponentDriver, EngineClipSwitchesOnlyAbove150Rpm) {
    OpponentScene s;
    s.node({0, 0, 50});
    auto& d = s.driver<AIWheelRearDrive>(1);
    d.extraForce = 0;
    s.spm->blockAction = true;
    AudioSource& sound = *d.carSound;
    s.setRpm(150);
    s.steps(1);
    EXPECT_EQ(d.soundRPM, 150);
    EXPECT_EQ(sound.clip, nullptr) << "150 itself switches nothing";
    s.setRpm(151);
    s.steps(1);
    EXPECT_EQ(sound.clip, s.full);
    EXPECT_EQ(sound.playCount(), 1u);
    s.setRpm(300);
    s.steps(1);
    EXPECT_EQ(sound.playCount(), 1u) << "the full-speed clip is started once";
    s.spm->stopCar02 = true;
    s.setRpm(300);
    s.steps(1);
    // The speed is set again before each step, so the brakes cannot take the wheel below the 150
    // rpm threshold between the two checks. Each of these steps starts the idle clip once, taking
    // the count from 1 to 3.
    s.setRpm(300);
    s.steps(1);
    EXPECT_EQ(sound.clip, s.idle);
    EXPECT_EQ(sound.playCount(), 3u)
        << "the idle clip restarts every step while the wheel turns fast";
    // A fast backward spin is limited: -912 is reported as -700.
    s.setRpm(-912);
    s.steps(1);
    EXPECT_EQ(d.wheelRPM, -700);
}

TEST(OpponentDriver, SteersTowardTheNodeAndDrivesTheRearWheelsOnceReleased) {
    OpponentScene s;
    s.node({10, 0, 0});  // level and straight to the right
    s.node({0, 0, 100});
    // This fifth wheel exists before the driver's first step, so it is collected with the car's
    // own four. Wheels in front of z = 0 steer and those behind it drive, which leaves this one
    // out of both.
    SceneObject& middle = s.object("MidWheel", {0.9f, -0.1f, 0}, s.c.root);
    auto& mid = middle.addComponent<WheelCollider>();
    auto& d = s.driver<AIWheelRearDrive>(2);
    s.spm->blockAction = true;
    s.steps(1);
    EXPECT_EQ(s.c.wheels[0]->steerAngle, 0) << "held at the start";
    s.spm->blockAction = false;
    s.steps(1);
    // A node exactly to the right asks for full lock, which is 45 degrees.
    EXPECT_NEAR(s.c.wheels[0]->steerAngle, 45, 1.0f);
    EXPECT_NEAR(s.c.wheels[1]->steerAngle, 45, 1.0f);
    EXPECT_EQ(s.c.wheels[2]->motorTorque, 175);
    EXPECT_EQ(s.c.wheels[0]->motorTorque, 0);
    EXPECT_EQ(mid.steerAngle, 0) << "a wheel at z = 0 gets neither";
    EXPECT_EQ(mid.motorTorque, 0);
    EXPECT_EQ(d.wheels.size(), 5u);
}

TEST(OpponentDriver, VisualWheelsAreMirroredOnTheRightAndOnlyTheFirstIsPosedWhileHeld) {
    OpponentScene s;
    s.node({0, 0, 50});
    SceneObject& shape = s.engine.activeScene().createTemplate("WheelShape");
    auto& d = s.driver<AIWheelRearDrive>(1);
    d.wheelShape = &shape;
    s.spm->blockAction = true;
    s.steps(1);
    ASSERT_EQ(s.c.wheels[1]->transform().childCount(), 1);
    EXPECT_LT(s.c.wheels[1]->transform().child(0)->localScale().x, 0)
        << "right-hand wheel mirrored";
    EXPECT_GT(s.c.wheels[0]->transform().child(0)->localScale().x, 0);
    Transform& visual3 = *s.c.wheels[3]->transform().child(0);
    // Both visuals are moved to a place no wheel pose would give. After the next held step wheel 0
    // has been posed again, while wheel 3 still stands where it was put.
    visual3.setLocalPosition({5, 5, 5});
    Transform& visual0 = *s.c.wheels[0]->transform().child(0);
    visual0.setLocalPosition({5, 5, 5});
    s.steps(1);
    EXPECT_EQ(visual3.localPosition(), Vec3(5, 5, 5)) << "held: the later wheels are not posed";
    EXPECT_NE(visual0.localPosition(), Vec3(5, 5, 5));
}

TEST(OpponentDriver, SoundIsSilencedByPauseMuteOrCarSilence) {
    OpponentScene s;
    s.node({0, 0, 50});
    auto& d = s.driver<AIWheelRearDrive>(1);
    s.host.frame();
    s.host.frame();
    EXPECT_EQ(d.carSound->pitch(), 1);
    s.menu->paused = true;
    s.host.frame();
    EXPECT_EQ(d.carSound->pitch(), 0);
    s.menu->paused = false;
    s.menu->carSoundOff = true;
    s.host.frame();
    EXPECT_EQ(d.carSound->pitch(), 0);
    s.menu->carSoundOff = false;
    // The game-wide mute is given two frames before it is checked, while the menu's flags show
    // after one.
    GameManager::GM->wantSoundOff = true;
    s.host.frame();
    s.host.frame();
    EXPECT_EQ(d.carSound->pitch(), 0);
}
