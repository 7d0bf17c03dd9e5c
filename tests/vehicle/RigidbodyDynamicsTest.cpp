/*
 * Steps a body through the physics scene and reads back the speed and direction that
 * RigidbodyDynamics works out. Direction comes from how far the body moved since the stored
 * oldPosition, which starts at the origin, so the first step measures from there. Speed and
 * direction therefore need separate checks, and a missing body must leave the fields at zero.
 */
#include <gtest/gtest.h>

#include "../platform/physics/PhysicsFixtures.h"
#include "vehicle/RigidbodyDynamics.h"

using namespace lap;
using lap::test::PhysicsScene;

TEST(BodySpeed, DirectionComesFromTheChangeOfPosition) {
    struct Case {
        const char* name;
        Vec3 velocity;
        bool forward, backward;
    };
    const Case cases[] = {
        {"at rest", Vec3(0.0f), false, false},
        {"driving forward", Vec3(0, 0, 5), true, false},
        {"reversing", Vec3(0, 0, -3), false, true},
        {"exactly sideways", Vec3(4, 0, 0), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsScene s;
        SceneObject& o = s.boxBody("Car", Vec3(0, 10, 0));
        auto& rb = *o.getComponent<RigidBody>();
        // Falling would add to the speed and spoil the comparison with the velocity set below.
        rb.useGravity = false;
        auto& dyn = o.addComponent<RigidbodyDynamics>();
        rb.setVelocity(c.velocity);
        // More than one step is needed, since the first measures from the origin. At 5 m/s each
        // 0.02 s step covers 0.1 m, so oldPosition ends 0.1 m behind the body.
        s.steps(3);
        EXPECT_NEAR(dyn.speed, glm::length(c.velocity), 1e-4f);
        EXPECT_EQ(dyn.isMovingForward, c.forward);
        EXPECT_EQ(dyn.isMovingBackward, c.backward);
        // Taken in the physics hook, before the step moved the body on.
        EXPECT_LT(glm::distance(dyn.oldPosition, rb.position() - c.velocity * 0.02f), 1e-5f);
    }
}

TEST(BodySpeed, TheFirstStepMeasuresFromTheOrigin) {
    PhysicsScene s;
    SceneObject& o = s.boxBody("Car", Vec3(0, 0, -20));  // behind the origin, facing it
    o.getComponent<RigidBody>()->useGravity = false;
    auto& dyn = o.addComponent<RigidbodyDynamics>();
    s.steps(1);
    EXPECT_TRUE(dyn.isMovingBackward);  // from (0,0,0) to z = -20 is backwards
    s.steps(1);
    EXPECT_FALSE(dyn.isMovingBackward);  // standing still from then on
    EXPECT_FALSE(dyn.isMovingForward);
}

TEST(BodySpeed, WithoutARigidBodyTheStepStops) {
    PhysicsScene s;
    auto& dyn = s.object("Lonely").addComponent<RigidbodyDynamics>();
    s.steps(2);
    EXPECT_EQ(dyn.speed, 0.0f);
    EXPECT_EQ(dyn.oldPosition, Vec3(0.0f));
}
