/*
 * Drives the Speedometer with cars whose speedOnKmh is set by hand and reads the text it writes on
 * each frame. The cars are disabled so that their own updates don't replace the value. Other tests
 * cover a scene with no car and one with both variants.
 */
#include <gtest/gtest.h>

#include "CarFixture.h"
#include "platform/ui/Ui.h"
#include "vehicle/Speedometer.h"

using namespace lap;
using lap::test::CarTrack;

namespace {
Text& readout(CarTrack& t) {
    SceneObject& o = t.engine.createObject("SpeedText");
    auto& text = o.addComponent<Text>();
    // A marker no speed could produce, so a test can tell untouched text from a written 0.
    text.text = "scene text";
    t.engine.createObject("Speedometer").addComponent<Speedometer>().speed = &text;
    return text;
}
}  // namespace

TEST(Speedometer, ShowsThePlayersSpeedAsAWholeNumber) {
    CarTrack t;
    Text& text = readout(t);
    t.spawn(playerCarSpecs().at(0), CarVariant::FirstCircuit);
    auto& car = *t.car->getComponent<RearWheelDrive>();
    car.setEnabled(false);  // the value is this test's
    // The 280.5 case pins halves to rounding up; rounding to the even neighbour would show 280.
    for (auto [value, shown] :
         {std::pair{87.4f, "87"}, {87.6f, "88"}, {0.0f, "0"}, {280.5f, "281"}}) {
        car.speedOnKmh = value;
        t.host.frame();
        EXPECT_EQ(text.text, shown);
    }
}

TEST(Speedometer, WithNoPlayerCarTheTextIsNeverWritten) {
    CarTrack t;
    Text& text = readout(t);
    t.host.runFrames(5);
    EXPECT_EQ(text.text, "scene text");
}

TEST(Speedometer, KeepsTheCarItFoundAndPrefersTheSecondVariant) {
    CarTrack t;
    Text& text = readout(t);
    SceneObject& first = t.spawn(playerCarSpecs().at(0), CarVariant::FirstCircuit);
    SceneObject& second =
        t.spawn(playerCarSpecs().at(0), CarVariant::SecondCircuit, Vec3(10, 0, 0));
    first.getComponent<RearWheelDrive>()->setEnabled(false);
    second.getComponent<RearWheelDrive02>()->setEnabled(false);
    first.getComponent<RearWheelDrive>()->speedOnKmh = 12;
    second.getComponent<RearWheelDrive02>()->speedOnKmh = 34;
    t.host.frame();
    EXPECT_EQ(text.text, "34");
    second.destroy();
    // The first car's value is expected only after two frames, not straight after the destroy.
    t.host.frame();
    t.host.frame();
    EXPECT_EQ(text.text, "12");
}
