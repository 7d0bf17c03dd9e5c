/*
 * Moves a car along the track and keeps a camera on it. Each update advances distance and wheel
 * turn, then pose() rebuilds body and wheel rotations from them. The camera follows in lateUpdate,
 * reading the target's current transform.
 */
#include "PreviewDriver.h"

#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

namespace lap::preview {

void PreviewDriver::update() {
    float dt = time().deltaTime();
    distance += speed * dt;
    // Arc over radius gives radians: 0.272 m at radius 0.34 is 0.8 rad, about 45.8 degrees.
    wheelTurn_ = std::fmod(wheelTurn_ + speed * dt / wheelRadius * kRadToDeg, 360.0f);
    pose();
}

void PreviewDriver::pose() {
    Vec3 dir = track.direction(distance);
    Vec3 right = glm::cross(kUp, dir);
    Vec3 p = track.point(distance) + right * offset;
    // Set before the steering below, which converts into the new frame.
    transform().setPositionAndRotation(p, lookRotation(dir));
    // Steer towards the centre line a few metres ahead.
    Vec3 ahead = track.point(distance + 5.0f) + track.direction(distance + 5.0f) * 0.0f;
    Vec3 local = transform().inverseTransformDirection(ahead - track.point(distance));
    float steer = std::atan2(local.x, local.z) * kRadToDeg * 1.6f;
    for (int i = 0; i < 4; ++i) {
        Transform* w = wheels[i].get();
        if (!w) continue;
        float yaw = i < 2 ? steer : 0.0f;
        // Spin applies first, then yaw, so a steered wheel still turns about its own axle.
        w->setLocalRotation(fromEuler(Vec3(0, yaw, 0)) * fromEuler(Vec3(wheelTurn_, 0, 0)));
    }
}

void PreviewChaseCamera::lateUpdate() {
    Transform* t = target.get();
    if (!t) return;
    Vec3 eye = t->transformPoint(offset);
    Vec3 look = t->position() + t->forward() * lookAhead + Vec3(0, 0.6f, 0);
    transform().setPositionAndRotation(eye, lookRotation(look - eye));
}

}  // namespace lap::preview
