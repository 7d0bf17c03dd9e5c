/*
 * Carries steering and throttle from the input axes to the wheels, merging the device's axes with
 * a virtual layer that code can set, and narrows the steering lock as speed rises.
 */
#include "vehicle/DriveInput.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/physics/WheelCollider.h"
#include "state/SceneContract.h"

namespace lap {

namespace {

DriveInput fromAxes(const AxisSet& axes) {
    DriveInput d;
    d.steer = axes.axis(contract::kAxisHorizontal);
    d.throttle = axes.axis(contract::kAxisVertical);
    d.forward = d.throttle > 0;
    return d;
}

}  // namespace

DriveInput playerDriveInput(const Input* input) {
    if (!input) return {};
    return combinePlayerDrivers(fromAxes(input->device), fromAxes(input->virtualLayer));
}

void setVirtualDrive(Input& input, const DriveInput& drive) {
    input.virtualLayer.setAxis(contract::kAxisHorizontal, drive.steer);
    input.virtualLayer.setAxis(contract::kAxisVertical, drive.throttle);
}

float speedSensitiveLock(float maxAngle, float speed, const SpeedSteering& s) {
    const float v2 = speed * speed;
    // Standing still would divide by zero below, so the full lock applies.
    if (v2 <= 0) return maxAngle;
    // The factor turns radians into degrees. When v2 equals reach the angle is 45, and it shrinks
    // towards 0 as speed grows.
    const float grip = std::atan(s.reach / v2) * 57.29578f;
    return std::min(maxAngle, s.share * (s.peakSlip + grip));
}

// The sign of the wheel's local z picks its job: front wheels steer, rear wheels drive, and a
// wheel at exactly 0 gets neither.
void driveWheel(WheelCollider& w, float steerAngle, float motorTorque) {
    float z = w.transform().localPosition().z;
    if (z > 0) w.steerAngle = steerAngle;
    if (z < 0) w.motorTorque = motorTorque;
}

}  // namespace lap
