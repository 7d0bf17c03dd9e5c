/*
 * Checks how the cameras and the position follower place themselves, frame by frame, in an
 * otherwise empty scene. Each test creates its targets, attaches the component under test and
 * advances the headless host before it reads the resulting transform. Placement happens only while
 * the host runs, so a changed field or target shows after the next frame or physics step, not at
 * once.
 */
#include <gtest/gtest.h>

#include "hud/CameraFollow.h"
#include "hud/CameraManager.h"
#include "platform/core/Engine.h"
#include "platform/core/HeadlessHost.h"
#include "platform/core/Log.h"
#include "state/SceneContract.h"

using namespace lap;

namespace {
// Each test gets its own engine. The host is built from the engine, so the engine has to stay
// declared first.
struct CamFixture : ::testing::Test {
    Engine engine;
    HeadlessHost host{engine};
    void SetUp() override {
        engine.registerScene({0, "Race", [](Scene&) {}, {}});
        engine.loadSceneNow(0);
    }
};
void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST_F(CamFixture, FlippingThirdPJumpsToTheOtherAnchorNextFrame) {
    SceneObject& car = engine.createObject("car");
    SceneObject& tp = engine.createObject(std::string(contract::kCamTP_Pos), &car);
    tp.transform().setLocalPosition({0, 2, -5});
    SceneObject& fp = engine.createObject(std::string(contract::kCamFP_Pos), &car);
    fp.transform().setLocalPosition({0, 1, 0.5f});
    fp.transform().setLocalRotation(fromEuler({5, 0, 0}));
    // The component is given no reference to its anchors; they carry the names from the contract,
    // and thirdP picks between them.
    CameraManager& cam = engine.createObject("Main Camera").addComponent<CameraManager>();
    host.frame();
    expectNear(cam.transform().position(), {0, 2, -5});
    cam.thirdP = false;
    expectNear(cam.transform().position(), {0, 2, -5});  // nothing moves before the frame
    host.frame();
    expectNear(cam.transform().position(), {0, 1, 0.5f});
    EXPECT_LT(angleBetween(cam.transform().rotation(), fromEuler({5, 0, 0})), 0.01f);
}

TEST_F(CamFixture, WithoutAnyAnchorThePlacementStopsAndTheCameraStays) {
    log::setStderr(false);
    CameraManager& cam = engine.createObject("Main Camera").addComponent<CameraManager>();
    cam.transform().setPosition({1, 2, 3});
    host.frame();
    expectNear(cam.transform().position(), {1, 2, 3});
    log::setStderr(true);
}

TEST_F(CamFixture, FollowKeepsItsOffsetInTheTargetsFrame) {
    SceneObject& target = engine.createObject(std::string(contract::kTargetToFollow));
    target.transform().setRotation(fromEuler({0, 90, 0}));  // facing +x
    CameraFollow& f = engine.createObject("cam").addComponent<CameraFollow>();
    f.offset = {0, 2, -5};
    // Long enough to settle: a step leaves 0.8 of the gap, and about 150 steps of 0.02 s shrink it
    // far below the tolerance of 0.001.
    host.runSeconds(3);
    // 2 above and 5 behind along the target's own axes: behind a car facing +x is -x.
    expectNear(f.transform().position(), {-5, 2, 0}, 1e-3f);
    Vec3 look = f.transform().forward();
    EXPECT_GT(look.x, 0.9f) << "the camera looks at the target";
}

TEST_F(CamFixture, FollowClosesTenPercentOfTheGapPerStepAndLooksAtOnce) {
    SceneObject& target = engine.createObject("T");
    target.transform().setPosition({0, 0, 10});
    CameraFollow& f = engine.createObject("cam").addComponent<CameraFollow>();
    // Set directly, so the target needs no special name here, unlike in the tests that leave the
    // reference empty.
    f.objectToFollow = &target.transform();
    host.frame();
    host.frame();  // the first physics step
    // The expected values hold for exactly one step: 0.2 of the gap of 10 is 2, while a second
    // step would already reach 2 + 0.2 x 8 = 3.6.
    ASSERT_EQ(engine.time().physicsSteps(), 1);
    // followSpeed 10 x 0.02 s = 0.2 of the gap; lookSpeed 50 x 0.02 = 1: the full turn.
    expectNear(f.transform().position(), {0, 0, 2});
    expectNear(f.transform().forward(), {0, 0, 1});
}

TEST_F(CamFixture, ADestroyedTargetStopsTheCameraADeactivatedOneIsStillFollowed) {
    SceneObject& target = engine.createObject(std::string(contract::kTargetToFollow));
    CameraFollow& f = engine.createObject("cam").addComponent<CameraFollow>();
    f.offset = {0, 0, -4};
    host.runSeconds(1);
    target.setActive(false);
    target.transform().setPosition({10, 0, 0});
    host.runSeconds(2);
    EXPECT_NEAR(f.transform().position().x, 10, 0.01f)
        << "the last live reference is still followed";
    target.destroy();
    // The frame lets the destruction take effect before the resting position is read.
    host.frame();
    Vec3 before = f.transform().position();
    host.runSeconds(1);
    expectNear(f.transform().position(), before);
    // The reference tests as false yet still counts as assigned, which tells a target that was
    // lost from one that was never set.
    EXPECT_FALSE(f.objectToFollow);
    EXPECT_TRUE(f.objectToFollow.assigned());
}

TEST_F(CamFixture, PosFollowTravelsWithTheTargetWithoutTurning) {
    SceneObject& target = engine.createObject("T");
    target.transform().setPosition({3, 1, 4});
    target.transform().setRotation(fromEuler({0, 90, 0}));
    PosFollow& p = engine.createObject("shadow").addComponent<PosFollow>();
    p.target = &target.transform();
    host.runSeconds(1);
    expectNear(p.transform().position(), {3, 1, 4});
    float heading = p.transform().eulerAngles().y;
    // A turn of 90 degrees about y has the quaternion component sin(45°) = 0.7071. Taken as an
    // angle it is less than one degree, so the follower hardly turns.
    EXPECT_NEAR(heading, 0.7071f, 0.01f) << "the quaternion's y, read as degrees";
}
