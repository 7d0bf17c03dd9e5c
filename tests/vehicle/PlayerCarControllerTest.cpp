/*
 * Tests both variants of the player's car controller on the headless track: axes, torque and
 * steering, brakes, the slope push, the visual wheels and the engine sound. testCar builds a bare
 * template and instantiates it as the track's car; a test then sets inputs, flags or wheel state,
 * and runs frames or calls a single step by hand. Order matters: the sound sources are gathered at
 * creation but the wheels only at first activation, so a test runs a frame before it touches the
 * wheels.
 */
#include <gtest/gtest.h>

#include "CarFixture.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/render/MeshRenderer.h"
#include "vehicle/RigidbodyDynamics.h"

using namespace lap;
using lap::test::CarTrack;

namespace {

// A bare car template: body box, wheel colliders at the given spots, the sixteen sound
// objects, and the controller of the variant (with a ground probe for the second).
SceneObject& testCar(CarTrack& t, CarVariant variant, std::vector<Vec3> spots = {},
                     bool withShape = true, int clips = 16) {
    // The default is four wheels, the front pair first: indices 0 and 1 steer, 2 and 3 drive. The
    // sign of x gives the side, the sign of z the axle.
    if (spots.empty())
        spots = {
            {-0.8f, -0.4f, 1.3f}, {0.8f, -0.4f, 1.3f}, {-0.8f, -0.4f, -1.3f}, {0.8f, -0.4f, -1.3f}};
    Scene& scene = t.engine.activeScene();
    SceneObject* shape = nullptr;
    if (withShape) {
        // A template of its own, outside the car, because the controller puts a copy of it on each
        // wheel.
        shape = &scene.createTemplate("WheelShape");
        shape->addComponent<MeshRenderer>();
    }
    SceneObject& car = scene.createTemplate("TestCar");
    car.setTag(std::string(contract::kTagPlayer));
    auto& rb = car.addComponent<RigidBody>();
    rb.mass = 1000;
    car.addComponent<BoxCollider>().size = Vec3(1.8f, 0.5f, 4);
    car.addComponent<RigidbodyDynamics>();
    std::vector<WheelCollider*> wheels;
    for (size_t i = 0; i < spots.size(); ++i) {
        SceneObject& w = scene.createTemplate("W" + std::to_string(i), &car);
        w.transform().setLocalPosition(spots[i]);
        wheels.push_back(&w.addComponent<WheelCollider>());
    }
    // Clip names count from 1 and sound layers from 0, so clip 1 becomes layer 0.
    for (int n = 1; n <= clips; ++n)
        scene.createTemplate(contract::engineClipName(n), &car).addComponent<AudioSource>().loop =
            true;
    PlayerCarController* c;
    if (variant == CarVariant::FirstCircuit) {
        c = &car.addComponent<RearWheelDrive>();
    } else {
        auto& c2 = car.addComponent<RearWheelDrive02>();
        // This and the probe below point at parts of the template. The tests work through the
        // instance's rb and rayCasts, so they rely on instantiating to redirect both to the copy's
        // own parts.
        c2.rb = &rb;
        c2.rayCasts = &scene.createTemplate("Probe", &car).addComponent<RayCasts>();
        c = &c2;
    }
    // The wheel whose speed feeds wheelRPM and the sound, by default the left rear one. The modulo
    // keeps the index valid when a test passes fewer than three spots.
    c->wheelRear = wheels[2 % wheels.size()];
    if (shape) c->wheelShape = shape;
    t.car = &t.engine.instantiate(car, Vec3(0, 0.9f, 0), identityQuat());
    return *t.car;
}

// Tries the first variant and takes the second without a check, so testCar must have run before.
PlayerCarController& controllerOf(CarTrack& t) {
    if (auto* a = t.car->getComponent<RearWheelDrive>()) return *a;
    return *t.car->getComponent<RearWheelDrive02>();
}

// Reads the first four wheels without a size check, so the controller must already have gathered
// them, which takes one frame.
std::vector<float> brakes(PlayerCarController& c) {
    std::vector<float> b;
    for (size_t i = 0; i < 4; ++i) b.push_back(c.wheels[i]->brakeTorque);
    return b;
}

const CarVariant kVariants[] = {CarVariant::FirstCircuit, CarVariant::SecondCircuit};

}  // namespace

TEST(PlayerCar, ANonZeroDeviceAxisWinsOverTheVirtualOne) {
    struct Case {
        float device, virtualAxis, used;
    };
    for (Case c : {Case{0.2f, 1, 0.2f}, {0, 1, 1}, {0, -0.5f, -0.5f}, {-1, 1, -1}, {0, 0, 0}}) {
        SCOPED_TRACE(std::to_string(c.device) + " / " + std::to_string(c.virtualAxis));
        CarTrack t;
        testCar(t, CarVariant::FirstCircuit);
        t.input->device.setAxis(contract::kAxisHorizontal, c.device);
        t.input->virtualLayer.setAxis(contract::kAxisHorizontal, c.virtualAxis);
        t.input->device.setAxis(contract::kAxisVertical, c.device);
        t.input->virtualLayer.setAxis(contract::kAxisVertical, c.virtualAxis);
        // The first frame activates the controller; the second gives it a whole frame step with
        // the wheels in place.
        t.host.frame();
        t.host.frame();
        PlayerCarController& car = controllerOf(t);
        // Full lock is 30 and full torque 300, so a device value of 0.2 gives 6 and 60 even
        // against a virtual 1.
        EXPECT_FLOAT_EQ(car.currentAngle(), 30 * c.used);
        EXPECT_FLOAT_EQ(car.currentTorque(), 300 * c.used);
        EXPECT_FLOAT_EQ(car.wheels[0]->steerAngle, 30 * c.used);    // front wheels steer
        EXPECT_FLOAT_EQ(car.wheels[2]->motorTorque, 300 * c.used);  // rear wheels drive
        EXPECT_EQ(car.wheels[0]->motorTorque, 0.0f);
        EXPECT_EQ(car.wheels[2]->steerAngle, 0.0f);
    }
}

TEST(PlayerCar, SpeedReadoutFactorsAndTheStandstillThreshold) {
    struct Case {
        float speed, first, second;
    };
    for (Case c : {Case{0.04f, 0, 0}, {0.05f, 0.85f, 0.75f}, {10, 170, 150}, {0, 0, 0}}) {
        for (CarVariant v : kVariants) {
            CarTrack t;
            testCar(t, v);
            // The speed is written directly and the readout called by hand, so no frame runs in
            // between that could measure it anew. The factors are 17 and 15: a speed of 10 reads
            // 170 or 150, while 0.04 counts as standing still and reads 0.
            t.car->getComponent<RigidbodyDynamics>()->speed = c.speed;
            controllerOf(t).speedometer();
            EXPECT_FLOAT_EQ(t.speedOnKmh(), v == CarVariant::FirstCircuit ? c.first : c.second)
                << c.speed;
        }
    }
}

TEST(PlayerCar, FirstVariantCoastingBrakeStopsAtForty) {
    struct Case {
        float throttleDevice, throttleVirtual, speedOnKmh;
        float brakeBefore, brakeAfter;
    };
    const Case cases[] = {
        {0, 0, 39.9f, 0, 20},
        {0, 0, 40, 0, 0},  // at 40 or more: left as the frame step set it
        {0, 0, 40, 7, 7},
        {0, -1, 10, 20, 0},  // the virtual layer's reverse releases the brakes
        {0.5f, 0, 10, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speedOnKmh);
        CarTrack t;
        testCar(t, CarVariant::FirstCircuit);
        t.host.frame();
        auto& car = *t.car->getComponent<RearWheelDrive>();
        // A preset value shows whether the physics step wrote to the brakes: the 7 must survive at
        // exactly 40 with no throttle.
        for (size_t i = 0; i < 4; ++i) car.wheels[i]->brakeTorque = c.brakeBefore;
        t.input->device.setAxis(contract::kAxisVertical, c.throttleDevice);
        t.input->virtualLayer.setAxis(contract::kAxisVertical, c.throttleVirtual);
        car.speedOnKmh = c.speedOnKmh;
        // Only the physics step is run, since a frame step could replace the speed set above.
        // Coasting at 39.9 puts 20 on the four wheels; a throttle from either layer puts 0.
        car.fixedUpdate();
        EXPECT_EQ(brakes(car), std::vector<float>(4, c.brakeAfter));
    }
}

TEST(PlayerCar, SecondVariantPushesByTheSlopeUnderIt) {
    struct Case {
        const char* name;
        bool up, down, flat;
        float throttle;
        float pushShare;  // of PARACHUTE
        float brake;      // -1: unchanged
        bool heldForStart = false;
    };
    const Case cases[] = {
        {"rising slope", true, false, false, 1, 1, 0},
        {"level", false, false, true, 1, 0.5f, 0},
        {"falling slope", false, true, false, 0.3f, 0.5f, 0},
        {"no ground class yet", false, false, false, 1, 0, -1},
        {"coasting", false, false, true, 0, 0, 20},
        {"reversing", true, false, false, -1, 0, 0},
        {"waiting for the start", true, false, false, 1, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CarTrack t;
        testCar(t, CarVariant::SecondCircuit, {}, true);
        t.car->transform().setPosition(Vec3(0, 100, 0));  // in the air: only the push acts
        t.physics.setGravity(Vec3(0.0f));
        t.host.frame();
        auto& car = *t.car->getComponent<RearWheelDrive02>();
        // A positive value in place of the negative default, so that the push shows up as motion
        // along +z.
        car.PARACHUTE = 5000;
        car.rayCasts->setEnabled(false);  // the flags are this case's
        car.rayCasts->onSlopeUp = c.up;
        car.rayCasts->onSlopeDown = c.down;
        car.rayCasts->onFlat = c.flat;
        for (size_t i = 0; i < 4; ++i) car.wheels[i]->brakeTorque = 7;
        // Held for the start, the step still releases the brakes but gives no push.
        t.spm->blockAction = c.heldForStart;
        t.input->device.setAxis(contract::kAxisVertical, c.throttle);
        car.fixedUpdate();
        // Throttle with none of the three slope flags set leaves the brakes alone, so the preset 7
        // is expected there.
        EXPECT_EQ(brakes(car), std::vector<float>(4, c.brake < 0 ? 7.0f : c.brake));
        // Clears any speed left from the first frame. The force that fixedUpdate has just added
        // still waits for the next physics step, so the velocity read afterwards comes from the
        // push alone.
        car.rb->setVelocity(Vec3(0.0f));
        t.physics.simulate(0.02f);
        // Velocity gained is force over mass times time. The full 5000 on a mass of 1000 for 0.02
        // s gives 0.1; the half push on level ground gives 0.05.
        EXPECT_NEAR(car.rb->velocity().z, 5000 * c.pushShare / 1000 * 0.02f, 1e-4f);
    }
}

TEST(PlayerCar, TheDefaultSlopePushIsBackward) {
    CarTrack t;
    testCar(t, CarVariant::SecondCircuit);
    auto& car = *t.car->getComponent<RearWheelDrive02>();
    EXPECT_EQ(car.PARACHUTE, -10000.0f);
    EXPECT_EQ(car.centerMass, -0.64f);
}

TEST(PlayerCar, TheEngineSoundStartsWithTheTunedTablesAndRangeDivider) {
    for (CarVariant v : kVariants) {
        CarTrack t;
        testCar(t, v);
        PlayerCarController& c = controllerOf(t);
        EXPECT_EQ(c.RangeDivider, 4.0f);
        EXPECT_EQ(c.MinRpmTable[1], 75.0f);
        EXPECT_EQ(c.MinRpmTable[14], 741.9f);
        EXPECT_EQ(c.NormalRpmTable[2], 155.9f);
        EXPECT_EQ(c.NormalRpmTable[15], 826.1f);
        EXPECT_EQ(c.MaxRpmTable[9], 562.5f);
        EXPECT_EQ(c.MaxRpmTable[15], 2000.0f);
        EXPECT_EQ(c.PitchingTable[4], 0.11f);
        EXPECT_EQ(c.PitchingTable[7], 0.08f);
        EXPECT_EQ(c.PitchingTable[8], 0.06f);
    }
}

TEST(PlayerCar, HoldBrakeAfterTheFinish) {
    for (CarVariant v : kVariants) {
        CarTrack t;
        testCar(t, v);
        t.host.runFrames(30);
        t.spm->stopCarPlayer = true;
        // Set together with the finish flag, so the hold has to reach the four wheels even while
        // the controls are blocked.
        t.spm->blockAction = true;
        t.host.runFrames(3);
        // The hold differs by variant. No throttle is given, which would otherwise mean a coasting
        // brake of 20, so reading the full hold shows that coasting did not replace it.
        float hold = v == CarVariant::FirstCircuit ? 3750 : 1000000;
        EXPECT_EQ(brakes(controllerOf(t)),
                  std::vector<float>(4, hold));  // the physics step leaves it
    }
}

TEST(PlayerCar, WheelSpeedIsRoundedAndClamped) {
    CarTrack t;
    testCar(t, CarVariant::FirstCircuit);
    t.host.frame();
    auto& car = controllerOf(t);
    struct Case {
        float rpm, wheelRPM, soundRPM;
    };
    for (Case c :
         {Case{912.3f, 700, 700}, {-912.3f, -700, 700}, {-123.4f, -123, 123}, {42.6f, 43, 43}}) {
        t.physics.setGravity(Vec3(0.0f));
        // The wheel keeps its spin in radians per second, which is rpm times two pi over 60: 912.3
        // rpm is about 95.5.
        car.wheelRear->state.value.angularVelocity = c.rpm * 6.28318530717959f / 60.0f;
        car.wheelRear->state.value.grounded = false;
        car.update();
        EXPECT_EQ(car.wheelRPM, c.wheelRPM);
        // The sound takes the size of the speed without its sign: -123.4 gives a wheelRPM of -123
        // and a soundRPM of 123.
        EXPECT_EQ(car.soundRPM, c.soundRPM);
    }
}

TEST(PlayerCar, AWheelAtZeroZGetsNeitherSteerNorTorqueButIsStillPosed) {
    CarTrack t;
    // The fifth wheel has a local z of exactly 0, which makes it neither a front wheel nor a rear
    // one.
    testCar(t, CarVariant::FirstCircuit,
            {{-0.8f, -0.4f, 1.3f},
             {0.8f, -0.4f, 1.3f},
             {-0.8f, -0.4f, -1.3f},
             {0.8f, -0.4f, -1.3f},
             {0.9f, -0.4f, 0}});
    t.throttle(1);
    t.steer(1);
    t.host.runFrames(2);
    auto& car = controllerOf(t);
    ASSERT_EQ(car.wheels.size(), 5u);
    WheelCollider& middle = *car.wheels[4];
    EXPECT_EQ(middle.steerAngle, 0.0f);
    EXPECT_EQ(middle.motorTorque, 0.0f);
    Vec3 p;
    Quat q;
    middle.getWorldPose(p, q);
    // Posing has to cover this wheel as well, so its visual must lie where the collider reports
    // the wheel to be.
    EXPECT_LT(glm::distance(middle.transform().child(0)->position(), p), 1e-4f);
}

TEST(PlayerCar, VisualWheelsAreCopiedOntoEachWheelAndMirroredOnTheRight) {
    CarTrack t;
    testCar(t, CarVariant::FirstCircuit);
    t.host.frame();
    auto& car = controllerOf(t);
    for (const auto& w : car.wheels) {
        // Exactly one child, the copied shape. The checks that use child(0) as the visual wheel
        // depend on this.
        ASSERT_EQ(w->transform().childCount(), 1);
        Transform& visual = *w->transform().child(0);
        EXPECT_NE(visual.object().getComponent<MeshRenderer>(), nullptr);
        float sx = visual.localScale().x;
        // A scale of -1 in x mirrors the shape, so one model serves both sides of the car.
        EXPECT_EQ(sx, w->transform().localPosition().x > 0 ? -1.0f : 1.0f);
        EXPECT_EQ(visual.localScale().y, 1.0f);
        // Already on its wheel before the car may be driven.
        Vec3 p;
        Quat q;
        w->getWorldPose(p, q);
        EXPECT_LT(glm::distance(visual.position(), p), 1e-4f);
    }
    t.spm->blockAction = true;  // held: the frame step no longer poses them
    t.steer(1);
    Vec3 before = car.wheels[0]->transform().child(0)->position();
    // Nothing poses the visuals any more, so they can follow only as children of their wheels.
    // Moving the car by 5 in x must therefore move them by 5, with a little room for one frame of
    // physics.
    t.car->transform().setPosition(Vec3(5, 0.9f, 0));
    t.host.frame();
    EXPECT_EQ(car.wheels[0]->steerAngle, 0.0f);
    EXPECT_LT(
        glm::distance(car.wheels[0]->transform().child(0)->position(), before + Vec3(5, 0, 0)),
        0.05f);
}

TEST(PlayerCar, WithoutWheelShapeNoVisualWheelsAndEverythingElseWorks) {
    CarTrack t;
    testCar(t, CarVariant::FirstCircuit, {}, false);
    t.throttle(1);
    t.seconds(2);
    auto& car = controllerOf(t);
    // No shape means no child under a wheel. The two checks after this one show that driving does
    // not depend on the visuals.
    for (const auto& w : car.wheels) EXPECT_EQ(w->transform().childCount(), 0);
    EXPECT_GT(t.forwardSpeed(), 0.5f);
    EXPECT_GT(car.wheelRPM, 0.0f);
}

TEST(PlayerCar, WhileBlockedTheLoopEndsAtTheFirstWheelAfterTheSound) {
    for (CarVariant v : kVariants) {
        CarTrack t;
        // Set before the car exists, so the block already holds at its first activation.
        t.spm->blockAction = true;
        testCar(t, v);
        t.throttle(1);
        t.steer(-1);
        t.host.runFrames(30);
        auto& car = controllerOf(t);
        for (const auto& w : car.wheels) {
            EXPECT_EQ(w->steerAngle, 0.0f);
            EXPECT_EQ(w->motorTorque, 0.0f);
        }
        EXPECT_EQ(car.currentTorque(), 300.0f);  // input is still read
        EXPECT_EQ(car.carSound[0]->pitch(), 1.0f);
        t.spm->blockAction = false;
        // One frame after the release is enough: the steering of -1 and the throttle of 1 still
        // stand on the axes and now reach the wheels as -30 and 300.
        t.host.frame();
        EXPECT_EQ(car.wheels[0]->steerAngle, -30.0f);
        EXPECT_EQ(car.wheels[3]->motorTorque, 300.0f);
    }
}

TEST(PlayerCar, WithoutEnvironmentTheFrameStepStopsAfterTheReadout) {
    CarTrack t;
    testCar(t, CarVariant::FirstCircuit);
    t.host.frame();
    // Switched off only after a first frame, so the activation is complete and it is the later
    // frame step that misses the object.
    t.engine.find(contract::kEnvironment)->setActive(false);
    // The missing object is expected to be reported, so the log is muted for this frame. The
    // switch outlives the test, so it has to be turned back on afterwards.
    log::setStderr(false);
    t.throttle(1);
    // At rest the readout would be 0 whether it ran or not, so the car is given some speed.
    t.body().setVelocity(Vec3(0, 0, 5));
    t.host.frame();
    log::setStderr(true);
    auto& car = *t.car->getComponent<RearWheelDrive>();
    EXPECT_EQ(car.currentTorque(), 0.0f);  // input never read
    EXPECT_GT(car.speedOnKmh, 0.0f);       // the readout came first
}

TEST(EngineSoundLayers, CreationStartsAllSixteenAndFirstActivationRestartsThem) {
    CarTrack t;
    testCar(t, CarVariant::FirstCircuit);
    auto& car = controllerOf(t);
    ASSERT_EQ(car.carSound.size(), 16u);
    for (int i = 0; i < 16; ++i) {
        // Layers must follow the clip numbers, because the layer index also picks the row in the
        // speed tables.
        EXPECT_EQ(car.carSound[size_t(i)]->object().name(), contract::engineClipName(i + 1));
        EXPECT_EQ(car.carSound[size_t(i)]->playCount(), 1u);
    }
    t.host.frame();  // first activation: layers 1..15 silenced, all started again
    // Two starts each: one at creation and one at first activation.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(car.carSound[size_t(i)]->playCount(), 2u);
    EXPECT_EQ(car.carSound[0]->volume(), 1.0f);
}

TEST(EngineSoundLayers, TheGateSilencesByPitchAndTheNextRefreshRestores) {
    struct Switch {
        const char* name;
        bool paused, soundOff, carSoundOff;
    };
    for (Switch sw : {Switch{"paused", true, false, false},
                      {"sound off", false, true, false},
                      {"car silence", false, false, true}}) {
        SCOPED_TRACE(sw.name);
        CarTrack t;
        testCar(t, CarVariant::FirstCircuit);
        t.host.frame();
        auto& car = controllerOf(t);
        // The direct calls to CarSounds below use this value. The rear wheel is set to the same
        // 150 rpm, so an update would arrive at the same figure.
        car.soundRPM = 150;
        car.wheelRear->state.value.angularVelocity = 150 * 6.28318530717959f / 60.0f;
        t.physics.setGravity(Vec3(0.0f));
        car.CarSounds();
        float layer2 = car.carSound[2]->volume();
        // About 0.87, which differs from both silence and full volume, so an unwanted write to the
        // volume in the next step would show.
        ASSERT_NEAR(layer2, 38 / 43.9f, 1e-4f);
        t.menu->paused = sw.paused;
        t.game->soundOff = sw.soundOff;
        t.menu->carSoundOff = sw.carSoundOff;
        car.CarSounds();
        for (int i = 0; i < 16; ++i) EXPECT_EQ(car.carSound[size_t(i)]->pitch(), 0.0f);
        // The silence comes from a pitch of 0 alone; the volume must stay as the last refresh left
        // it.
        EXPECT_EQ(car.carSound[2]->volume(), layer2);
        // With the three switches cleared, a single refresh has to bring the pitches back without
        // starting the sources again.
        t.menu->paused = t.game->soundOff = t.menu->carSoundOff = false;
        car.CarSounds();
        EXPECT_NEAR(car.carSound[2]->pitch(), 0.984f, 1e-3f);
        EXPECT_EQ(car.carSound[0]->pitch(), 1.0f);
    }
}

TEST(EngineSoundLayers, SoundOffAtCreationStillBuildsAndStartsTheSources) {
    CarTrack t;
    // Set before the car is made, so the gate is already shut when the sources are built. They are
    // started all the same and wait at pitch 0.
    t.game->soundOff = true;
    testCar(t, CarVariant::SecondCircuit);
    auto& car = controllerOf(t);
    ASSERT_EQ(car.carSound.size(), 16u);
    for (const auto& s : car.carSound) {
        EXPECT_EQ(s->playCount(), 1u);
        EXPECT_EQ(s->pitch(), 0.0f);
    }
}

TEST(EngineSoundLayers, AMissingClipObjectLeavesFewerLayersAndStopsEveryRefresh) {
    CarTrack t;
    log::setStderr(false);
    // Twelve clips fill layers 0 to 11, and the lookup fails at the thirteenth. The log is muted
    // because that failure is expected to be reported.
    testCar(t, CarVariant::FirstCircuit, {}, true, 12);
    auto& car = controllerOf(t);
    EXPECT_EQ(car.carSound.size(), 12u);
    t.host.frame();
    log::setStderr(true);
    EXPECT_EQ(car.carSound[11]->pitch(), 1.0f);  // refreshed up to the missing layer
    EXPECT_TRUE(car.wheels.empty());             // first activation stopped at its first refresh
}

TEST(PlayerCar, WithoutCanvasEveryRefreshStopsAtTheGate) {
    CarTrack t;
    testCar(t, CarVariant::FirstCircuit);
    t.host.frame();
    auto& car = controllerOf(t);
    // A marker value: at this low wheel speed a refresh would set the pitch of layer 3 to 1, so
    // finding 0.5 afterwards shows that the refresh never reached the layers.
    car.carSound[3]->setPitch(0.5f);
    // Switched off only after the first frame, because the wheels checked below are gathered at
    // first activation.
    t.engine.find(contract::kCanvas)->setActive(false);
    log::setStderr(false);
    t.throttle(1);
    t.host.frame();
    log::setStderr(true);
    EXPECT_EQ(car.carSound[3]->pitch(), 0.5f);
    EXPECT_EQ(car.wheels[2]->motorTorque, 0.0f);  // the wheel loop stopped at its first refresh
}
