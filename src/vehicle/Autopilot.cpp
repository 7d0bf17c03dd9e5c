#include "vehicle/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "race/Rescue.h"
#include "state/SceneContract.h"
#include "track/PathNodes.h"
#include "vehicle/DriveInput.h"

namespace lap {

namespace {
constexpr float kSample = 2.0f;  // metres between speed-profile samples
}

void Autopilot::onStart() {
    std::vector<Vec3> points;
    for (auto& n : collectPathNodes(*path)) points.push_back(n->position());
    line_ = RacingLine(std::move(points));
    std::mt19937_64 rng(seed * 0x9E3779B97F4A7C15ull + 17);
    std::uniform_real_distribution<float> u(0, 1);
    offsetAmplitude_ = 0.3f + 1.2f * (1 - skill) * u(rng);
    offsetWavelength_ = 120 + 200 * u(rng);
    offsetPhase_ = 6.2831853f * u(rng);
    paceFactor_ = 0.96f + 0.06f * u(rng);
    buildProfile();
}

void Autopilot::buildProfile() {
    profile_.clear();
    if (line_.empty()) return;
    float aLat = (5.0f + 4.0f * skill) * paceFactor_;
    float aBrake = 5.0f + 3.0f * skill;
    size_t n = size_t(std::ceil(line_.length() / kSample));
    profile_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        float k = std::abs(line_.curvatureAt(float(i) * kSample));
        profile_[i] = k > 1e-4f ? std::sqrt(aLat / k) : 80.0f;
    }
    // Brake in time: going backwards round the loop (twice, for the wrap), no sample may
    // ask for more than the car can shed before the next one.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t k = n; k-- > 0;) {
            float next = profile_[(k + 1) % n];
            profile_[k] = std::min(profile_[k], std::sqrt(next * next + 2 * aBrake * kSample));
        }
}

void Autopilot::askForRescue(const Vec3& pos, float dt) {
    if (!everMoved_) return;
    if (progressMark_ < 0) progressMark_ = progress_;
    float gained = line_.wrap(progress_ - progressMark_);
    if (gained > 10.0f && gained < 0.5f * line_.length()) {
        progressMark_ = progress_;
        noProgressFor_ = 0;
    } else {
        noProgressFor_ += dt;
    }
    offLineFor_ = glm::distance(pos, line_.pointAt(progress_)) > 12.0f ? offLineFor_ + dt : 0;
    if (noProgressFor_ < rescueAfterSeconds && offLineFor_ < 2.0f) return;
    noProgressFor_ = offLineFor_ = 0;
    progressMark_ = -1;
    SceneObject* env = find(contract::kEnvironment);
    if (Rescue* rescue = env ? env->getComponent<Rescue>() : nullptr) rescue->request();
}

float Autopilot::offsetAt(float s) const {
    return offsetAmplitude_ * std::sin(6.2831853f * s / offsetWavelength_ + offsetPhase_);
}

void Autopilot::lateUpdate() {
    Input* input = engine().service<Input>();
    SceneObject* car = findWithTag(contract::kTagPlayer);
    if (!input || !car || line_.empty()) return;
    Transform& t = car->transform();
    float dt = time().deltaTime();
    if (dt <= 0) return;  // paused: keep the last request
    Vec3 pos = t.position();
    if (havePosition_ && glm::distance(pos, lastPosition_) > 8.0f) {
        // Put back on the road: find the line afresh and start from standstill.
        progress_ = -1;
        havePosition_ = false;
        speed_ = 0;
        stuckFor_ = reverseFor_ = 0;
        progressMark_ = -1;
        noProgressFor_ = offLineFor_ = 0;
    }
    if (havePosition_) {
        float fwd = glm::dot(pos - lastPosition_, t.forward()) / dt;
        speed_ += (fwd - speed_) * std::min(1.0f, dt * 8.0f);  // smooth the per-frame steps
    }
    lastPosition_ = pos;
    havePosition_ = true;

    if (speed_ > 2.0f) everMoved_ = true;  // released from the grid
    progress_ = line_.project(pos, progress_);
    askForRescue(pos, dt);
    float lookahead = 5.0f + 0.45f * std::max(speed_, 0.0f);
    float s = progress_ + lookahead;
    Vec3 dir = line_.directionAt(s);
    Vec3 rightOfLine(dir.z, 0, -dir.x);
    // Cars in the way (a slower rival, one parked after finishing): go round them on the
    // side away from them, and ease off when one is close ahead.
    float avoid = 0, closeAhead = 1e9f;
    for (int slot = 2; slot <= 5; ++slot) {
        SceneObject* other = findWithTag(contract::kCarTags[slot - 1]);
        if (!other) continue;
        Vec3 rel = t.inverseTransformPoint(other->transform().position());
        if (rel.z < 1.0f || rel.z > 28.0f || std::abs(rel.x) > 2.8f) continue;
        float weight = 1.0f - rel.z / 28.0f;
        float side = rel.x >= 0 ? -1.0f : 1.0f;
        if (std::abs(side * 3.6f * weight) > std::abs(avoid)) avoid = side * 3.6f * weight;
        if (std::abs(rel.x) < 2.0f) closeAhead = std::min(closeAhead, rel.z);
    }
    float lateral = std::clamp(offsetAt(s) + avoid, -laneHalfWidth, laneHalfWidth);
    Vec3 target = line_.pointAt(s) + rightOfLine * lateral;
    Vec3 local = t.inverseTransformPoint(target);
    float alpha = std::atan2(local.x, std::max(local.z, 0.1f));
    float curvature = 2.0f * std::sin(alpha) / std::max(lookahead, 1.0f);
    float wheelAngle = std::atan(curvature * wheelbase) * kRadToDeg;
    float wantSteer = std::clamp(wheelAngle / maxAngle, -1.0f, 1.0f);

    size_t idx = size_t(line_.wrap(progress_ + 3.0f) / kSample) % profile_.size();
    float targetSpeed = profile_[idx];
    if (closeAhead < 10.0f) targetSpeed = std::min(targetSpeed, 3.0f + closeAhead * 0.8f);
    float wantThrottle = std::clamp((targetSpeed - speed_) * 0.6f + 0.2f, -1.0f, 1.0f);
    if (speed_ < 3.0f && wantThrottle < 0.3f)
        wantThrottle = 0.3f;  // never back away from a slow corner

    // Stuck against something: back off with the wheels turned the other way, then go on.
    if (reverseFor_ > 0) {
        reverseFor_ -= dt;
        wantThrottle = -1;
        wantSteer = -wantSteer;
    } else if (everMoved_ && wantThrottle > 0.5f && std::abs(speed_) < 0.8f) {
        stuckFor_ += dt;
        if (stuckFor_ > 1.5f) {
            reverseFor_ = 1.2f;
            stuckFor_ = 0;
        }
    } else {
        stuckFor_ = 0;
    }
    DriveInput drive;
    drive.steer = wantSteer;
    drive.throttle = wantThrottle;
    setVirtualDrive(*input, drive);
}

}  // namespace lap
