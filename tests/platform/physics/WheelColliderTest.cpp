/*
 * Runs a four-wheeled car in simulated time and checks what the wheel colliders do to its body:
 * suspension, drive, brakes, steering, pose and wheels in the air. Most tests build a scene, let
 * the car settle, set the wheel inputs through drive and then step on before reading the results.
 * Wheel inputs stay set until changed, so one drive call covers the steps after it. The limits are
 * broad where tyre and drag effects count and tight where plain geometry decides.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsFixtures.h"

using namespace lap;
using lap::test::PhysicsScene;

namespace {

// Wheels 0 and 1 steer, 2 and 3 are driven, and all four brake. Each call writes every input, so
// an argument left at its default clears what an earlier call set.
void drive(PhysicsScene::Car& car, float torque, float steer = 0, float brake = 0) {
    for (int i = 0; i < 4; ++i) {
        car.wheels[i]->motorTorque = i >= 2 ? torque : 0.0f;
        car.wheels[i]->steerAngle = i < 2 ? steer : 0.0f;
        car.wheels[i]->brakeTorque = brake;
    }
}

float headingDegrees(const Transform& t) {
    // Zero is facing +z and positive angles turn towards +x: a forward of (0.5, 0, 0.866) gives 30
    // degrees. The result wraps at 180.
    Vec3 f = t.forward();
    return std::atan2(f.x, f.z) * kRadToDeg;
}

// A car on a 10 degree ramp rising along +z, nose up the slope.
PhysicsScene::Car carOnRamp(PhysicsScene& s) {
    s.rampMesh(10, -10, 80);
    float a = 10 * kDegToRad;
    // z = 10 is 20 units along from the ramp's start at -10, which puts the surface at 20 *
    // tan(10) = 3.53.
    Vec3 surface(0, 20 * std::tan(a), 10);
    Vec3 normal(0, std::cos(a), -std::sin(a));
    // The offset follows the surface normal rather than straight up, so all four wheels start
    // equally far from the slope.
    auto car = s.car(surface + normal * 0.62f);
    car.root->transform().setRotation(angleAxis(-10, kRight));
    return car;
}

}  // namespace

TEST(WheelCollider, CarSettlesOnItsSuspensionOnLevelGround) {
    PhysicsScene s;
    s.floorBox();
    auto car = s.car(Vec3(0, 0.8f, 0));
    s.seconds(3);
    for (auto* w : car.wheels) {
        EXPECT_TRUE(w->isGrounded());
        EXPECT_NEAR(w->rpm(), 0.0f, 0.5f);
        // 1200 kg on four 35000 N/m springs: about 8.4 cm compressed of 30.
        EXPECT_NEAR(w->extension(), 0.3f - 1200 * 9.81f / 4 / 35000, 0.01f);
        WheelHit hit;
        ASSERT_TRUE(w->getGroundHit(hit));
        // A quarter of the weight, 1200 * 9.81 / 4 = 2943 N, rests on each wheel.
        EXPECT_NEAR(hit.force, 1200 * 9.81f / 4, 60.0f);
        EXPECT_EQ(hit.collider->object().name(), "Floor");
    }
    // Ties the body's height to the springs: with about 0.216 of extension left, the car rests
    // near y = 0.616. The other tests drop it from 0.65, just above that.
    EXPECT_NEAR(car.root->transform().position().y, 0.1f + 0.3f + car.wheels[0]->extension(),
                0.01f);
    EXPECT_LT(glm::length(car.body->velocity()), 0.01f);
}

TEST(WheelCollider, MotorTorqueDrivesTheBodyAndRpmFollowsTheDirection) {
    for (float torque : {300.0f, -300.0f}) {
        SCOPED_TRACE(torque);
        PhysicsScene s;
        s.floorBox();
        auto car = s.car(Vec3(0, 0.65f, 0));
        s.seconds(1);
        drive(car, torque);
        s.seconds(3);
        // Speed is measured along the car's own forward axis, so it comes out negative in reverse
        // and can be compared with the signed rpm.
        float vz = glm::dot(car.body->velocity(), car.root->transform().forward());
        float sign = torque > 0 ? 1.0f : -1.0f;
        EXPECT_GT(vz * sign, 2.0f);
        EXPECT_GT(car.root->transform().position().z * sign, 3.0f);
        for (auto* w : car.wheels) {
            EXPECT_GT(w->rpm() * sign, 60.0f);
            // Rolling without slip: rpm = v / (2 pi r) x 60.
            EXPECT_NEAR(w->rpm(), vz / (2 * 3.14159265f * w->radius) * 60, 2.0f);
        }
        EXPECT_NEAR(car.root->transform().position().x, 0.0f, 0.05f);
        EXPECT_NEAR(headingDegrees(car.root->transform()), 0.0f, 0.5f);
    }
}

TEST(WheelCollider, BrakeTorqueHoldsTheBodyStillOnASlope) {
    {
        PhysicsScene s;
        auto car = carOnRamp(s);
        s.seconds(3);
        // The control case: the car starts near z = 9.9, and without a brake the slope must carry
        // it below 8. Otherwise standing still in the second half would prove nothing.
        EXPECT_LT(car.root->transform().position().z, 8.0f);  // rolls back without a brake
    }
    PhysicsScene s;
    auto car = carOnRamp(s);
    drive(car, 0, 0, 3750);
    s.seconds(1);
    // Taken after a second, so the springs' first settling is not counted as creep. The five
    // seconds after it may move the car by less than 5 mm.
    Vec3 settled = car.root->transform().position();
    s.seconds(5);
    EXPECT_LT(glm::length(car.root->transform().position() - settled), 0.005f);
    EXPECT_LT(glm::length(car.body->velocity()), 0.005f);
    for (auto* w : car.wheels) EXPECT_NEAR(w->rpm(), 0.0f, 0.1f);
}

TEST(WheelCollider, BrakingStopsARollingCarWithinTyreGrip) {
    PhysicsScene s;
    s.floorBox();
    auto car = s.car(Vec3(0, 0.65f, 0));
    s.seconds(1);
    car.body->setVelocity(Vec3(0, 0, 15));
    s.steps(2);
    drive(car, 0, 0, 3750);
    // Read after the brakes are set but before the next step, so the distance covers the braking
    // alone.
    float z0 = car.root->transform().position().z;
    s.seconds(4);
    EXPECT_LT(glm::length(car.body->velocity()), 0.01f);
    // 15 m/s against about 1.1 g of grip stops in roughly 10 m (drag helps a little).
    float distance = car.root->transform().position().z - z0;
    // Stopping from 15 m/s takes 225 / (2a), so 8 to 13 units stand for an average braking of
    // about 1.4 g down to 0.9 g.
    EXPECT_GT(distance, 8.0f);
    EXPECT_LT(distance, 13.0f);
    EXPECT_NEAR(headingDegrees(car.root->transform()), 0.0f, 1.0f);
}

TEST(WheelCollider, SteerAngleTurnsTheCarThatWay) {
    for (float steer : {20.0f, -20.0f}) {
        SCOPED_TRACE(steer);
        PhysicsScene s;
        s.floorBox();
        auto car = s.car(Vec3(0, 0.65f, 0));
        s.seconds(1);
        drive(car, 300, steer);
        s.seconds(3);
        float heading = headingDegrees(car.root->transform());
        // Multiplying by the sign lets one set of limits serve both directions.
        float sign = steer > 0 ? 1.0f : -1.0f;
        EXPECT_GT(heading * sign, 20.0f);  // turned right for a positive angle
        EXPECT_GT(car.root->transform().position().x * sign, 1.0f);
        // An up.y of 0.95 allows a tilt of about 18 degrees.
        EXPECT_GT(car.root->transform().up().y, 0.95f);  // and stayed on its wheels
    }
}

TEST(WheelCollider, WorldPoseHangsTheWheelBelowItsTopWithSteerAndSpin) {
    PhysicsScene s;
    s.floorBox();
    auto car = s.car(Vec3(0, 0.65f, 0));
    s.seconds(1);
    WheelCollider& w = *car.wheels[0];
    w.steerAngle = 30;
    Vec3 pos;
    Quat rot;
    // No step runs after the steer angle is set, so the pose has to take up the new angle straight
    // away.
    w.getWorldPose(pos, rot);
    Vec3 top = w.transform().position();
    EXPECT_NEAR(pos.x, top.x, 1e-4f);
    EXPECT_NEAR(top.y - pos.y, w.extension(), 1e-4f);
    EXPECT_NEAR(pos.y, w.radius, 0.01f);  // the wheel touches the floor
    Vec3 axle = rot * kRight;
    // A turn of 30 degrees takes the right axis to (0.866, 0, -0.5), hence the minus on z. Spin
    // turns the wheel about this same axle, so it does not disturb the result.
    EXPECT_NEAR(std::atan2(-axle.z, axle.x) * kRadToDeg, 30.0f, 0.5f);
}

TEST(WheelCollider, WheelsLeaveTheGroundOverAGapAndSpinUnderTheMotor) {
    PhysicsScene s;
    auto car = s.car(Vec3(0, 50, 0));
    drive(car, 300);
    s.steps(10);
    for (auto* w : car.wheels) EXPECT_FALSE(w->isGrounded());
    // With no ground to hold them, the driven wheels speed up within ten steps, while the front
    // ones get no torque and stay still.
    EXPECT_GT(car.wheels[2]->rpm(), 100.0f);
    EXPECT_NEAR(car.wheels[0]->rpm(), 0.0f, 1e-3f);
    // With nothing pushing back, the spring is at its full travel.
    EXPECT_FLOAT_EQ(car.wheels[0]->extension(), car.wheels[0]->suspensionDistance);
}
