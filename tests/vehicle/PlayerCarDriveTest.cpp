#include <gtest/gtest.h>

#include <cmath>

#include "CarFixture.h"
#include "platform/audio/AudioSource.h"
#include "vehicle/DriveInput.h"
#include "vehicle/RigidbodyDynamics.h"

using namespace lap;
using lap::test::CarTrack;

namespace {

const char* variantName(CarVariant v) {
    return v == CarVariant::FirstCircuit ? "first circuit" : "second circuit";
}

}  // namespace

TEST(PlayerCarTemplate, CarriesWhatTheRaceLooksUp) {
    for (CarVariant v : {CarVariant::FirstCircuit, CarVariant::SecondCircuit}) {
        SCOPED_TRACE(variantName(v));
        CarTrack t;
        SceneObject& car = t.spawn(playerCarSpecs().at(1), v);
        EXPECT_EQ(t.engine.findWithTag(contract::kTagPlayer), &car);
        EXPECT_EQ(car.getComponentsInChildren<BoxCollider>().size(), 2u);
        EXPECT_EQ(car.getComponentsInChildren<WheelCollider>().size(), 4u);
        for (int n = 1; n <= 16; ++n) {
            SceneObject* clip = t.engine.find(contract::engineClipName(n));
            ASSERT_NE(clip, nullptr);
            EXPECT_TRUE(clip->transform().isDescendantOf(&car.transform()));
            EXPECT_TRUE(clip->getComponent<AudioSource>()->loop);
        }
        for (auto name : {contract::kTargetToFollow, contract::kCamTP_Pos, contract::kCamFP_Pos})
            EXPECT_NE(t.engine.find(name), nullptr);
        PlayerCarController* c =
            v == CarVariant::FirstCircuit
                ? static_cast<PlayerCarController*>(car.getComponent<RearWheelDrive>())
                : car.getComponent<RearWheelDrive02>();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->wheelRear->object().name(), "WheelRL");
        EXPECT_EQ(c->maxAngle, playerCarSpecs()[1].maxAngle);
        if (auto* c2 = car.getComponent<RearWheelDrive02>()) {
            EXPECT_TRUE(c2->rayCasts->transform().isDescendantOf(&car.transform()));
            EXPECT_EQ(c2->rb.get(), car.getComponent<RigidBody>());
            t.host.frame();
            EXPECT_EQ(c2->centerMassVector, Vec3(0, playerCarSpecs()[1].centerMass, 0));
        }
        // Resting on its wheels right where it was put.
        t.seconds(1);
        EXPECT_NEAR(car.transform().position().y, carOriginHeight(playerCarSpecs()[1]), 0.02f);
    }
}

TEST(PlayerCarDrive, AcceleratesToASteadyTopSpeedTurnsReversesAndStops) {
    const auto& specs = playerCarSpecs();
    ASSERT_EQ(specs.size(), 3u);
    for (const CarSpec& spec : specs)
        for (CarVariant v : {CarVariant::FirstCircuit, CarVariant::SecondCircuit}) {
            SCOPED_TRACE(spec.name + ", " + variantName(v));
            CarTrack t;
            t.spawn(spec, v);
            t.seconds(1);
            // Full throttle through the input layer: quick off the line, then a steady top speed.
            t.throttle(1);
            int frames = 0;
            while (t.speedOnKmh() < 100 && frames < 600) {
                t.host.frame();
                ++frames;
            }
            EXPECT_LT(frames, 4 * 60);  // 0 to 100 on the readout within 4 s
            t.seconds(30);
            float top = t.speed();
            t.seconds(2);
            EXPECT_NEAR(t.speed(), top, 0.05f);
            EXPECT_GT(top, 14.5f);
            EXPECT_LT(top, 20.0f);
            EXPECT_NEAR(t.speedOnKmh(), top * (v == CarVariant::FirstCircuit ? 17 : 15), 1.0f);
            // Turns both ways without spinning or tipping.
            for (float side : {1.0f, -1.0f}) {
                float h0 = t.heading();
                t.steer(0.5f * side);
                t.seconds(2);
                float turned = std::remainder(t.heading() - h0, 360.0f);
                EXPECT_GT(turned * side, 30.0f);
                EXPECT_GT(t.car->transform().up().y, 0.98f);
                Vec3 vel = t.body().velocity();
                float slip = std::acos(std::clamp(
                    glm::dot(glm::normalize(vel), t.car->transform().forward()), -1.0f, 1.0f));
                EXPECT_LT(slip * kRadToDeg, 12.0f);
                t.steer(0);
                t.seconds(2);
            }
            // Off the throttle: drag, then the coasting brake, bring it to a standstill.
            t.throttle(0);
            t.seconds(40);
            EXPECT_LT(t.speed(), 0.05f);
            // Reversing through the driven wheels.
            t.throttle(-1);
            t.seconds(3);
            EXPECT_LT(t.forwardSpeed(), -3.0f);
            auto* c1 = t.car->getComponent<RearWheelDrive>();
            float rpm = c1 ? c1->wheelRPM : t.car->getComponent<RearWheelDrive02>()->wheelRPM;
            EXPECT_LT(rpm, -50.0f);
            EXPECT_TRUE(t.car->getComponent<RigidbodyDynamics>()->isMovingBackward);
            // The finish: the hold brake stops the car, even with the throttle down.
            t.throttle(1);
            t.seconds(3);
            t.spm->stopCarPlayer = true;
            t.spm->blockAction = true;
            t.seconds(4);
            EXPECT_LT(t.speed(), 0.02f);
            Vec3 held = t.car->transform().position();
            t.seconds(3);
            EXPECT_LT(glm::distance(t.car->transform().position(), held), 0.01f);
        }
}

TEST(PlayerCarDrive, SecondVariantClimbsWithItsSlopePush) {
    // Up a 10 degree ramp from a standing start: the push makes the climb quicker.
    auto climb = [](float parachute) {
        CarTrack t;
        t.ramp(10, 10, 60);
        CarSpec spec = playerCarSpecs().at(0);
        spec.parachute = parachute;
        t.spawn(spec, CarVariant::SecondCircuit);
        t.seconds(1);
        t.throttle(1);
        auto& car = *t.car->getComponent<RearWheelDrive02>();
        bool sawSlope = false;
        for (int f = 0; f < 60 * 8; ++f) {
            t.host.frame();
            sawSlope = sawSlope || car.rayCasts->onSlopeUp;
        }
        EXPECT_TRUE(sawSlope);
        return t.car->transform().position().y;
    };
    float pushed = climb(playerCarSpecs().at(0).parachute);
    float unpushed = climb(0);
    EXPECT_GT(pushed, 5.0f);  // well up the ramp (it rises 10.4 m)
    EXPECT_GT(pushed, unpushed + 0.5f);
}

// The lock of speed-sensitive steering at a few speeds, against the tyres' grip: full at
// a crawl, then shrinking towards the peak slip angle's share, never past the car's lock.
TEST(SpeedSteering, TheLockNarrowsWithSpeedAndNeverExceedsTheCarsOwn) {
    struct Case {
        float maxAngle, speed, lock;
    };
    for (Case c : {Case{30, 0, 30}, Case{30, 4, 30}, Case{30, 10, 12.86f}, Case{30, 12, 10.35f},
                   Case{30, 20, 6.56f}, Case{28, 5, 28}, Case{28, 14, 8.79f}}) {
        SCOPED_TRACE(testing::Message() << c.maxAngle << " deg at " << c.speed << " m/s");
        EXPECT_NEAR(speedSensitiveLock(c.maxAngle, c.speed), c.lock, 0.01f);
    }
    float previous = 30;
    for (float v = 1; v <= 30; v += 1) {
        float lock = speedSensitiveLock(30, v);
        EXPECT_LE(lock, previous) << v;
        EXPECT_GT(lock, 0.55f * 8.0f) << v;
        previous = lock;
    }
}

// A key held at speed: with the option the front wheels turn to the narrowed lock, the car
// turns less hard and keeps more of its speed; without it they go to the full lock.
TEST(SpeedSteering, OnlyTheChosenOptionNarrowsTheLockOfTheMovingCar) {
    float turned[2], kept[2];
    for (int on : {0, 1}) {
        SCOPED_TRACE(on);
        CarTrack t;
        t.spawn(playerCarSpecs().at(0), CarVariant::FirstCircuit);
        t.game->speedSteering = on;
        t.seconds(1);
        t.throttle(1);
        t.seconds(8);
        const float v0 = t.speed(), h0 = t.heading();
        ASSERT_GT(v0, 12.0f);
        t.steer(1);
        t.seconds(1.5f);
        auto* c = t.car->getComponent<RearWheelDrive>();
        const float full = playerCarSpecs()[0].maxAngle;
        EXPECT_NEAR(c->currentAngle(), on ? speedSensitiveLock(full, t.speed()) : full, 0.01f);
        turned[on] = std::remainder(t.heading() - h0, 360.0f);
        kept[on] = t.speed() / v0;
    }
    EXPECT_LT(turned[1], turned[0] - 1) << "a gentler turn at speed";
    EXPECT_GT(turned[1], 20.0f) << "still a turn";
    EXPECT_GT(kept[1], kept[0] + 0.1f) << "less speed scrubbed by a lock past the tyres' grip";
}
