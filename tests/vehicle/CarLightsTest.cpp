/*
 * Drives a whole car on the test track and compares the brake lights and the reverse sign with its
 * motion. The Driven fixture adds a sign to the track and spawns the first player car; the tests
 * then set the throttle or a flag, run simulated time and read the sign's text and the tail
 * lights' colour. One test runs the sign with no car spawned at all.
 */
#include <gtest/gtest.h>

#include "CarFixture.h"
#include "platform/ui/Ui.h"
#include "vehicle/CarLights.h"
#include "vehicle/ReverseSign.h"

using namespace lap;
using lap::test::CarTrack;

namespace {

struct Driven : CarTrack {
    Text* sign = nullptr;
    CarLights* lights = nullptr;
    Driven() {
        SceneObject& o = engine.createObject("ReverseText");
        sign = &o.addComponent<Text>();
        o.addComponent<ReverseSign>().sign = sign;
        spawn(playerCarSpecs().at(0), CarVariant::FirstCircuit);
        lights = car->getComponent<CarLights>();
    }
    bool tailLit() {
        // Runs the pre-render step by hand, so the colour read next belongs to the wheels as they
        // are now.
        lights->onPreRender();
        // Only the red channel is compared, which works as long as the lit and unlit colours
        // differ in red.
        return lights->tailLights->color().r == lights->braking.r;
    }
};

}  // namespace

// Forward, brake to a stop on the same pedal, roll backward, then forward again.
TEST(CarLights, TheReverseSignAndTheBrakeLightsFollowTheCar) {
    Driven t;
    ASSERT_NE(t.lights, nullptr);
    t.throttle(1);
    t.seconds(3);
    ASSERT_GT(t.forwardSpeed(), 5);
    EXPECT_EQ(t.sign->text, "");
    EXPECT_FALSE(t.tailLit());

    t.throttle(-1);
    t.seconds(0.3);
    ASSERT_GT(t.forwardSpeed(), 1);
    EXPECT_TRUE(t.tailLit()) << "braking while still rolling forward";
    EXPECT_EQ(t.sign->text, "");

    t.seconds(6);
    ASSERT_LT(t.forwardSpeed(), -1);
    EXPECT_EQ(t.sign->text, "R");
    EXPECT_FALSE(t.tailLit()) << "driving backward is not braking";

    t.throttle(0);
    t.seconds(0.1);
    EXPECT_EQ(t.sign->text, "R") << "still rolling back";
    t.throttle(1);
    t.seconds(4);
    ASSERT_GT(t.forwardSpeed(), 1);
    EXPECT_EQ(t.sign->text, "");
}

TEST(CarLights, BrakingIsABrakeOnOrATorqueAgainstTheRoll) {
    Driven t;
    auto wheels = t.car->getComponentsInChildren<WheelCollider>();
    ASSERT_EQ(wheels.size(), 4u);
    EXPECT_FALSE(CarLights::isBraking(wheels)) << "at rest";
    wheels[1]->brakeTorque = 500;
    EXPECT_TRUE(CarLights::isBraking(wheels)) << "one brake on";
    // Held by the brakes once the player has finished.
    t.spm->stopCarPlayer = true;
    t.seconds(0.5);
    EXPECT_TRUE(t.tailLit());
}

TEST(CarLights, WithNoPlayerCarTheSignStaysEmpty) {
    CarTrack t;
    Text& text = t.engine.createObject("ReverseText").addComponent<Text>();
    // Starts with a stale letter, so an empty text at the end proves the sign was cleared and not
    // merely left alone.
    text.text = "R";
    t.engine.createObject("Sign").addComponent<ReverseSign>().sign = &text;
    t.host.runFrames(2);
    EXPECT_EQ(text.text, "");
}
