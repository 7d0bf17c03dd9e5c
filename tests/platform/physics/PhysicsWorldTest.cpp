/*
 * Runs small scenes through the physics world and compares the outcome with values worked out by
 * hand. Each test builds its own PhysicsScene, places bodies, colliders or triggers, advances the
 * scene by steps or seconds, then reads positions, velocities, counts or the names a TriggerLog
 * has gathered. The expected numbers rest on a step of 0.02 s, and gravity is switched off where
 * it would disturb them.
 */
#include <gtest/gtest.h>

#include "PhysicsFixtures.h"
#include "platform/core/Log.h"

using namespace lap;
using lap::test::PhysicsScene;
using lap::test::TriggerLog;

namespace {

// The object must carry a TriggerLog, as the pointer is used unchecked. The list is returned as a
// copy, so it does not grow with later steps.
std::vector<std::string> entries(SceneObject& trigger) {
    return trigger.getComponent<TriggerLog>()->entered;
}

}  // namespace

TEST(PhysicsWorld, IsOneServicePerEngineAndSteppedByTheFixedStep) {
    PhysicsScene s;
    // The scene's constructor has already installed physics, so this second call must hand back
    // the same world.
    EXPECT_EQ(&installPhysics(s.engine), &s.physics);
    EXPECT_EQ(physicsOf(s.engine), &s.physics);
    s.host.runFrames(60);  // one second: fifty physics steps
    EXPECT_EQ(s.physics.steps(), 50);
}

TEST(PhysicsWorld, BoxFallsAndRestsOnTheFloor) {
    PhysicsScene s;
    s.floorBox();
    SceneObject& box = s.boxBody("Box", Vec3(0, 3, 0));
    // Long enough to land and settle: a fall of 2.5 m takes about 0.7 s. A unit box on a floor
    // with its top at y = 0 rests with its centre at 0.5.
    s.seconds(3);
    EXPECT_NEAR(box.transform().position().y, 0.5f, 0.03f);
    EXPECT_LT(glm::length(box.getComponent<RigidBody>()->velocity()), 0.05f);
}

TEST(PhysicsWorld, ContinuousForceAgainstDragSettlesAtForceOverMassTimesDrag) {
    PhysicsScene s;
    SceneObject& o = s.boxBody("Box", Vec3(0, 10, 0), Vec3(1.0f), 2.0f);
    auto& rb = *o.getComponent<RigidBody>();
    rb.useGravity = false;
    rb.drag = 0.5f;
    // Pushed along its own forward axis while turned 90 degrees: it moves along world +x.
    o.transform().setRotation(angleAxis(90, kUp));
    // A force lasts one step, so it is added again before each one. 1000 steps are 20 s, ten times
    // the 2 s time constant that a drag of 0.5 /s gives, so the speed has levelled off.
    for (int i = 0; i < 1000; ++i) {
        rb.addRelativeForce(Vec3(0, 0, 10));
        s.steps(1);
    }
    Vec3 v = rb.velocity();
    // 10 N / (2 kg x 0.5 /s) = 10 m/s, give or take the step's own share.
    EXPECT_NEAR(v.x, 10.0f, 0.15f);
    EXPECT_NEAR(v.z, 0.0f, 1e-3f);
    EXPECT_NEAR(v.y, 0.0f, 1e-3f);
}

TEST(PhysicsWorld, ImpulseAndForceModesDifferByTheStep) {
    PhysicsScene s;
    SceneObject& a = s.boxBody("A", Vec3(0, 10, 0), Vec3(1.0f), 4.0f);
    SceneObject& b = s.boxBody("B", Vec3(5, 10, 0), Vec3(1.0f), 4.0f);
    a.getComponent<RigidBody>()->useGravity = false;
    b.getComponent<RigidBody>()->useGravity = false;
    a.getComponent<RigidBody>()->addForce(Vec3(100, 0, 0), ForceMode::Force);
    b.getComponent<RigidBody>()->addForce(Vec3(100, 0, 0), ForceMode::Impulse);
    s.steps(1);
    // The force acts for the length of the step, 100 / 4 x 0.02 = 0.5 m/s, while the impulse
    // changes the speed at once by 100 / 4 = 25 m/s.
    EXPECT_NEAR(a.getComponent<RigidBody>()->velocity().x, 100.0f / 4.0f * 0.02f, 1e-4f);
    EXPECT_NEAR(b.getComponent<RigidBody>()->velocity().x, 25.0f, 1e-4f);
    s.steps(1);  // a force lasts one step only
    EXPECT_NEAR(a.getComponent<RigidBody>()->velocity().x, 0.5f, 1e-4f);
}

TEST(PhysicsWorld, CentreOfMassIsSetAndReadBackWithoutMovingTheObject) {
    PhysicsScene s;
    s.floorBox();
    SceneObject& o = s.boxBody("Box", Vec3(2, 0.5f, 3), Vec3(2, 1, 4), 100);
    auto& rb = *o.getComponent<RigidBody>();
    EXPECT_EQ(rb.centerOfMass(), Vec3(0.0f));  // the box's own centre
    rb.setCenterOfMass(Vec3(0, -0.64f, 0));
    EXPECT_EQ(rb.centerOfMass(), Vec3(0, -0.64f, 0));
    EXPECT_NEAR(rb.worldCenterOfMass().y, 0.5f - 0.64f, 1e-5f);
    // The centre of mass now lies at y = -0.14, below the floor's top, which is no obstacle
    // because only the collider touches things. The object's position must stay at 0.5 and not
    // take on that point.
    s.steps(10);
    EXPECT_NEAR(o.transform().position().y, 0.5f, 0.02f);
    EXPECT_NEAR(o.transform().position().x, 2.0f, 1e-3f);
}

TEST(PhysicsWorld, ChildCollidersMakeOneBodyAndCentreOfMassFollowsVolume) {
    PhysicsScene s;
    SceneObject& root = s.object("Root", Vec3(0, 10, 0));
    auto& rb = root.addComponent<RigidBody>();
    rb.useGravity = false;
    SceneObject& big = s.object("Big", Vec3(0, 0, 1), &root);
    big.addComponent<BoxCollider>().size = Vec3(1, 1, 3);  // volume 3
    SceneObject& small = s.object("Small", Vec3(0, 0, -3), &root);
    small.addComponent<BoxCollider>().size = Vec3(1, 1, 1);  // volume 1
    // The weighted mean is (3 - 3) / 4 = 0; counting both boxes equally would give -1.
    EXPECT_NEAR(rb.centerOfMass().z, (3 * 1.0f + 1 * -3.0f) / 4.0f, 1e-5f);
    // The colliders sit on children without a RigidBody of their own, so they join the root's body
    // and none counts as static.
    EXPECT_EQ(s.physics.bodyCount(), 1);
    EXPECT_EQ(s.physics.staticColliderCount(), 0);
}

TEST(PhysicsWorld, MovingTheTransformTeleportsTheBodyKeepingItsVelocity) {
    PhysicsScene s;
    SceneObject& o = s.boxBody("Box", Vec3(0, 10, 0));
    auto& rb = *o.getComponent<RigidBody>();
    rb.useGravity = false;
    rb.setVelocity(Vec3(1, 0, 0));
    s.steps(1);
    o.transform().setPosition(Vec3(50, 5, 0));
    s.steps(1);
    // The new place plus one step of travel, 50 + 1 x 0.02. The velocity must still be 1 m/s, not
    // one derived from the jump.
    EXPECT_NEAR(o.transform().position().x, 50.02f, 1e-3f);
    EXPECT_NEAR(rb.velocity().x, 1.0f, 1e-5f);
}

TEST(PhysicsWorld, KinematicBodyFollowsItsTransformAndPushesDynamicOnes) {
    PhysicsScene s;
    s.floorBox();
    SceneObject& pusher = s.boxBody("Pusher", Vec3(-3, 0.5f, 0), Vec3(1, 1, 3));
    pusher.getComponent<RigidBody>()->isKinematic = true;
    SceneObject& box = s.boxBody("Box", Vec3(0, 0.5f, 0));
    s.steps(5);
    // The pusher advances 0.05 m per step, or 2.5 m/s. Its face starts 2 m from the box's, so they
    // meet after about 40 steps; at the end its centre is at x = 1.95, well past where the box
    // stood.
    for (int i = 0; i < 100; ++i) {
        pusher.transform().setPosition(Vec3(-3 + 0.05f * float(i), 0.5f, 0));
        s.steps(1);
    }
    EXPECT_NEAR(pusher.transform().position().x, -3 + 0.05f * 99, 1e-5f);
    EXPECT_GT(box.transform().position().x, 1.0f);
}

TEST(Triggers, ReportAnEnteringColliderOncePerEntry) {
    PhysicsScene s;
    // The gate spans z = 4.5 to 5.5 and the box reaches 0.5 m each way, so they overlap while the
    // box's centre is between 4 and 6.
    SceneObject& gate = s.trigger("Gate", Vec3(0, 10, 5), Vec3(4, 4, 1));
    SceneObject& box = s.boxBody("Box", Vec3(0, 10, 0));
    auto& rb = *box.getComponent<RigidBody>();
    rb.useGravity = false;
    rb.setVelocity(Vec3(0, 0, 2));
    s.seconds(2.5);  // reaches the gate at 2 s and stays inside a while
    EXPECT_NEAR(box.transform().position().z, 5.0f, 0.05f);
    EXPECT_EQ(entries(gate), std::vector<std::string>{"Box"});
    s.seconds(1.5);  // through and out
    EXPECT_GT(box.transform().position().z, 7.0f);
    rb.setVelocity(Vec3(0, 0, -2));  // back through it: a new entry
    // The box turns back at about z = 8, so it enters again after about 1 s and has come to z = 4
    // at the end.
    s.seconds(2);
    EXPECT_EQ(entries(gate), (std::vector<std::string>{"Box", "Box"}));
}

TEST(Triggers, EveryComponentOnTheTriggerObjectHearsTheEntry) {
    PhysicsScene s;
    SceneObject& gate = s.trigger("Gate", Vec3(0, 10, 0), Vec3(4, 4, 4));
    auto& second = gate.addComponent<TriggerLog>();
    // The box starts inside the gate, and an overlap present from the first step counts as an
    // entry.
    s.boxBody("Box", Vec3(0, 10, 0)).getComponent<RigidBody>()->useGravity = false;
    s.steps(2);
    EXPECT_EQ(entries(gate).size(), 1u);
    // Read directly, because entries() looks at only one of the object's two logs.
    EXPECT_EQ(second.entered.size(), 1u);
}

TEST(Triggers, TwoCollidersOfOneBodyEnterInTheSameStep) {
    PhysicsScene s;
    SceneObject& gate = s.trigger("Gate", Vec3(0, 10, 3), Vec3(6, 4, 1));
    SceneObject& root = s.object("Car", Vec3(0, 10, 0));
    auto& rb = root.addComponent<RigidBody>();
    rb.useGravity = false;
    s.object("Left", Vec3(-1, 0, 0), &root).addComponent<BoxCollider>();
    s.object("Right", Vec3(1, 0, 0), &root).addComponent<BoxCollider>();
    rb.setVelocity(Vec3(0, 0, 5));
    int64_t firstStep = -1;
    // Stops as soon as both names are in. Had the second come a step later, steps() would be past
    // firstStep; had none come, firstStep would still be -1. Either way the check below fails.
    for (int i = 0; i < 40 && entries(gate).size() < 2; ++i) {
        s.steps(1);
        if (firstStep < 0 && !entries(gate).empty()) firstStep = s.physics.steps();
    }
    EXPECT_EQ(s.physics.steps(), firstStep);  // both in the step of the first
    // The names are those of the child objects holding the colliders, not of the body's root, and
    // their order is checked too.
    EXPECT_EQ(entries(gate), (std::vector<std::string>{"Left", "Right"}));
}

TEST(Triggers, KinematicBodiesEnterButStaticCollidersDoNot) {
    PhysicsScene s;
    SceneObject& gate = s.trigger("Gate", Vec3(0, 0, 0), Vec3(10, 2, 2));
    s.object("Wall", Vec3(3, 0, 0)).addComponent<BoxCollider>();  // static, inside the gate
    SceneObject& k = s.boxBody("Mover", Vec3(0, 0, -5));
    k.getComponent<RigidBody>()->isKinematic = true;
    // The mover goes from z = -5 to 4.8, into the gate and out the far side, so exactly one entry
    // is due. The wall overlaps the gate throughout and must not be listed.
    for (int i = 0; i < 50; ++i) {
        k.transform().setPosition(Vec3(0, 0, -5 + 0.2f * float(i)));
        s.steps(1);
    }
    EXPECT_EQ(entries(gate), std::vector<std::string>{"Mover"});
}

TEST(Triggers, MeshTriggerReportsABodyCrossingIt) {
    PhysicsScene s;
    auto mesh = std::make_shared<Mesh>();
    // The wall has no thickness, but at 4 m/s the box moves 0.08 m per step and so straddles it
    // for about a dozen steps. It crosses at (0, 10), on the diagonal shared by both triangles,
    // and must still be reported once.
    mesh->positions = {{-5, 0, 0}, {5, 0, 0}, {5, 20, 0}, {-5, 20, 0}};  // a standing wall at z = 0
    mesh->indices = {0, 1, 2, 0, 2, 3};
    SceneObject& line = s.object("Finish");
    auto& mc = line.addComponent<MeshCollider>();
    mc.mesh = mesh;
    mc.isTrigger = true;
    line.addComponent<TriggerLog>();
    SceneObject& box = s.boxBody("Box", Vec3(0, 10, -3));
    box.getComponent<RigidBody>()->useGravity = false;
    box.getComponent<RigidBody>()->setVelocity(Vec3(0, 0, 4));
    s.seconds(2);
    EXPECT_EQ(entries(line), std::vector<std::string>{"Box"});
}

TEST(Triggers, AHandlerThatSwitchesAnotherTriggerOnDoesNotBreakTheStep) {
    struct Switcher : Cloneable<Switcher> {
        SceneObject* target = nullptr;
        void onTriggerEnter(Collider&) override { target->setActive(true); }
    };
    PhysicsScene s;
    SceneObject& first = s.trigger("First", Vec3(0, 10, 0), Vec3(4, 4, 4));
    SceneObject& second = s.trigger("Second", Vec3(0, 10, 0), Vec3(4, 4, 4));
    second.setActive(false);
    // The target has to be set before the first step, since the handler uses it unchecked.
    first.addComponent<Switcher>().target = &second;
    s.boxBody("Box", Vec3(0, 10, 0)).getComponent<RigidBody>()->useGravity = false;
    s.steps(3);
    EXPECT_EQ(entries(first).size(), 1u);
    EXPECT_EQ(entries(second).size(), 1u);  // switched on, then entered in the next step
}

TEST(PhysicsWorld, DestroyingBodiesAndCollidersMidRaceLeavesTheWorldSound) {
    PhysicsScene s;
    s.floorBox();
    SceneObject& gate = s.trigger("Gate", Vec3(0, 1, 0), Vec3(4, 4, 4));
    SceneObject& box = s.boxBody("Box", Vec3(0, 1, 0));
    s.steps(3);
    // Box and gate are destroyed while they overlap, so the steps that follow must cope with a
    // pair whose two sides are both gone.
    box.destroy();
    gate.destroy();
    s.steps(3);
    EXPECT_EQ(s.physics.bodyCount(), 0);
    EXPECT_EQ(s.physics.triggerCount(), 0);
    // Only the floor is left; triggers are counted apart from static colliders.
    EXPECT_EQ(s.physics.staticColliderCount(), 1);
}

// A barrier of many boxes side by side (they share one static body): bodies thrown at it
// stop, and a box switched off or moved leaves a real gap while the rest still hold.
TEST(PhysicsWorld, ABarrierOfManyBoxesStopsBodiesAndItsGapsAreReal) {
    PhysicsScene s;
    s.floorBox();
    std::vector<SceneObject*> wall;
    // Centres run from x = -11 to 11 in steps of 2 and each box is 2 wide, so they meet edge to
    // edge. Box i stands at x = -11 + 2i: index 8 at x = 5, index 6 at x = 1.
    for (int i = 0; i < 12; ++i) {
        SceneObject& b =
            s.object("Barrier (" + std::to_string(i) + ")", Vec3(-11.0f + 2.0f * float(i), 1, 10));
        b.addComponent<BoxCollider>().size = Vec3(2, 2, 0.5f);
        wall.push_back(&b);
    }
    auto throwAt = [&](const std::string& name, float x) {
        SceneObject& o = s.boxBody(name, Vec3(x, 0.5f, 0));
        o.getComponent<RigidBody>()->setVelocity(Vec3(0, 0, 14));
        return &o;
    };
    SceneObject* held = throwAt("Held", -5);
    SceneObject* through = throwAt("Through", 5);
    wall[8]->getComponent<BoxCollider>()->setEnabled(false);  // the box at x = 5
    SceneObject* moved = throwAt("Moved", 1);
    wall[6]->transform().setPosition(Vec3(1, 1, 20));  // the box at x = 1, moved behind
    // Called after the move, so that the refresh sees the new position.
    wall[6]->getComponent<BoxCollider>()->refresh();
    s.seconds(3);
    // The wall's near face is at z = 9.75, so a held unit box stops with its centre near 9.25.
    // Past 11 a body is clear of the far face at 10.25. The moved box has its near face at 19.75,
    // which keeps a centre below 19.5.
    EXPECT_LT(held->transform().position().z, 10.0f);
    EXPECT_GT(through->transform().position().z, 11.0f);
    EXPECT_GT(moved->transform().position().z, 11.0f);
    EXPECT_LT(moved->transform().position().z, 19.5f) << "stopped where the box went";
    EXPECT_EQ(s.physics.staticColliderCount(), 12);  // the floor, and the wall less one
}
