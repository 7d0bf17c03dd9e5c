#include <gtest/gtest.h>

#include <cmath>

#include "../platform/physics/PhysicsFixtures.h"
#include "track/RayCasts.h"

using namespace lap;
using lap::test::PhysicsScene;

namespace {

struct Flags {
    bool up, down, flat;
    bool operator==(const Flags&) const = default;
};
Flags flags(const RayCasts& p) {
    return {p.onSlopeUp, p.onSlopeDown, p.onFlat};
}

// A probe 1.5 m above a ramp of `degrees` rising along +z, heading along +z or -z.
RayCasts& probeOverRamp(PhysicsScene& s, float degrees, bool headingUp) {
    s.rampMesh(degrees, -20, 60);
    float a = degrees * kDegToRad;
    SceneObject& o = s.object("Probe", Vec3(0, 20 * std::tan(a) + 1.5f, 0));
    o.transform().setRotation(angleAxis(headingUp ? 0.0f : 180.0f, kUp) *
                              angleAxis(headingUp ? -degrees : degrees, kRight));
    return o.addComponent<RayCasts>();
}

}  // namespace

TEST(GroundProbe, ClassifiesTheSlopeAheadInTheCarsHeading) {
    struct Case {
        float degrees;
        bool headingUp;
        Flags expected;
    };
    const Case cases[] = {
        {0, true, {false, false, true}},   {10, true, {true, false, false}},
        {10, false, {false, true, false}}, {-10, true, {false, true, false}},
        {2, true, {false, false, true}},   {-2, true, {false, false, true}},
        {2, false, {false, false, true}},  {30, true, {true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.degrees) + (c.headingUp ? " heading up" : " heading down"));
        PhysicsScene s;
        RayCasts& probe = probeOverRamp(s, c.degrees, c.headingUp);
        s.steps(1);
        EXPECT_EQ(flags(probe), c.expected);
        // The surface forward's height is the sine of the pitch along the heading.
        float pitch = (c.headingUp ? 1 : -1) * c.degrees * kDegToRad;
        EXPECT_NEAR(probe.surfaceForward().y, std::sin(pitch), 1e-4f);
        EXPECT_NEAR(probe.distanceDwn, 1.5f * std::cos(c.degrees * kDegToRad), 0.02f);
        // A probe pitched with the ground looks straight along it.
        EXPECT_NEAR(probe.angleSlope, 0.0f, 0.1f);
    }
}

TEST(GroundProbe, ExactlyTheBandEdgeLeavesTheFlagsAsTheyWere) {
    struct Case {
        float y;
        Flags before, after;
    };
    const Flags none{false, false, false}, up{true, false, false}, down{false, true, false},
        flat{false, false, true};
    const Case cases[] = {
        {0.0501f, none, up}, {-0.0501f, none, down}, {0.0499f, up, flat}, {-0.0499f, down, flat},
        {0.05f, down, down}, {-0.05f, up, up},       {0.05f, none, none}, {-0.05f, flat, flat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        Flags f = c.before;
        RayCasts::classify(c.y, f.up, f.down, f.flat);
        EXPECT_EQ(f, c.after);
    }
}

TEST(GroundProbe, OverAGapTheFlagsKeepTheirLastValues) {
    PhysicsScene s;
    s.rampMesh(10, -20, 25);  // ends at z of about 4.6
    SceneObject& o = s.object("Probe", Vec3(0, 20 * std::tan(10 * kDegToRad) + 1.5f, 0));
    o.transform().setRotation(angleAxis(-10, kRight));
    auto& probe = o.addComponent<RayCasts>();
    EXPECT_EQ(flags(probe), (Flags{false, false, false}));  // none before the first hit
    s.steps(1);
    ASSERT_TRUE(probe.onSlopeUp);
    float distance = probe.distanceDwn;
    o.transform().setPosition(Vec3(0, 5, 30));  // past the end of the ramp
    s.steps(3);
    EXPECT_EQ(flags(probe), (Flags{true, false, false}));
    EXPECT_EQ(probe.distanceDwn, distance);
}

TEST(GroundProbe, IgnoresTheCarItSitsInAndProbesAlongItsOwnDownAxis) {
    PhysicsScene s;
    s.floorBox();
    SceneObject& car = s.boxBody("Car", Vec3(0, 1, 0), Vec3(2, 1, 4), 1000);
    auto& probe = s.object("Probe", Vec3(0, 0, 1), &car).addComponent<RayCasts>();
    s.steps(1);
    EXPECT_TRUE(probe.onFlat);
    EXPECT_NEAR(probe.distanceDwn, 1.0f, 0.02f);
    // Rolled onto its side next to a wall: the ray goes sideways and finds the wall.
    car.getComponent<RigidBody>()->isKinematic = true;
    car.getComponent<RigidBody>()->setEnabled(false);
    car.getComponent<RigidBody>()->setEnabled(true);
    SceneObject& wall = s.object("Wall", Vec3(5, 2, 0));
    wall.addComponent<BoxCollider>().size = Vec3(1, 4, 20);
    car.transform().setRotation(angleAxis(90, kForward));  // up now points to -x... down to +x
    s.steps(1);
    EXPECT_NEAR(probe.distanceDwn, 4.5f, 0.05f);
}

TEST(GroundProbe, SeesThroughItsOwnCarsBoxesButNotAnotherCars) {
    // A box of its own car right under the probe, and another car's box under a second
    // probe: only the other car counts as ground.
    PhysicsScene s;
    s.floorBox();
    SceneObject& car = s.boxBody("Car", Vec3(0, 2, 0), Vec3(2, 1, 4), 1000);
    auto& low = car.addComponent<BoxCollider>();
    low.size = Vec3(1, 0.4f, 1);
    low.center = Vec3(0, -1.2f, 0);
    car.getComponent<RigidBody>()->isKinematic = true;
    auto& own = s.object("Probe", Vec3(0, 0, 0), &car).addComponent<RayCasts>();
    SceneObject& other = s.boxBody("Other", Vec3(10, 0.5f, 0), Vec3(2, 1, 4), 1000);
    other.getComponent<RigidBody>()->isKinematic = true;
    auto& above = s.object("Probe above", Vec3(10, 3, 0)).addComponent<RayCasts>();
    s.steps(1);
    EXPECT_NEAR(own.distanceDwn, 2.0f, 0.02f);
    EXPECT_NEAR(above.distanceDwn, 2.0f, 0.02f);
}

TEST(GroundProbe, DrawsItsRaysInTheDebugView) {
    PhysicsScene s;
    s.floorBox();
    s.object("Probe", Vec3(0, 2, 0)).addComponent<RayCasts>();
    s.engine.debugLines().setEnabled(true);
    s.steps(1);
    int red = 0, green = 0;
    for (const DebugLine& l : s.engine.debugLines().lines()) {
        if (l.color == Color{1, 0, 0, 1}) ++red;
        if (l.color == Color{0, 1, 0, 1}) ++green;
    }
    EXPECT_EQ(red, 1);
    EXPECT_EQ(green, 1);
}
