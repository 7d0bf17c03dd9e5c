// The wheels: ray-cast suspension and a tyre model on the simulation's rigid bodies.
//
// Each physics step, before the simulation runs, every wheel casts its suspension ray
// against the static world, pushes the body up with a spring and damper, and adds its
// tyre force at the contact. Tyre forces are computed against the velocity the contact
// point would have at the end of the step under gravity and the game's own forces, so a
// braked car stands still on a slope instead of creeping, and the side grip of a wheel
// never throws the body past zero slip. Side grip rises with the slip angle up to its
// peak; drive, brake and side forces share one friction ellipse.
#include "platform/physics/WheelCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsInternal.h"

namespace lap {

using namespace physics_detail;

namespace {
constexpr float kTwoPi = 6.28318530717959f;
}

float WheelCollider::rpm() const {
    return state.value.angularVelocity * 60.0f / kTwoPi;
}

float WheelCollider::extension() const {
    float e = state.value.extension;
    return e < 0 ? suspensionDistance : e;
}

void WheelCollider::getWorldPose(Vec3& position, Quat& rotation) const {
    const Transform& t = transform();
    Quat q = t.rotation();
    position = t.transformPoint(center) - (q * kUp) * extension();
    // The steer turn changes far less often than the pose is asked for.
    auto& steer = steerTurn.value;
    if (!(steer.angle == steerAngle)) {
        steer.turn = angleAxis(steerAngle, kUp);
        steer.angle = steerAngle;
    }
    rotation = glm::normalize(q * steer.turn * angleAxis(state.value.spinDegrees, kRight));
}

bool WheelCollider::getGroundHit(WheelHit& hit) const {
    const auto& s = state.value;
    if (!s.grounded) return false;
    hit.point = s.contactPoint;
    hit.normal = s.contactNormal;
    hit.forwardDir = s.forward;
    hit.force = s.load;
    hit.forwardForce = s.forwardForce;
    hit.sidewaysForce = s.sidewaysForce;
    hit.collider = s.ground;
    return true;
}

namespace {

// The body as the wheels see it before the step.
struct BodyFrame {
    Quat rot;
    Vec3 com, objPos, v, w;
    float mass;
    Vec3 freeAccel;  // what the step would do to the body's velocity without the wheels
};

// A wheel in the air spins up under the motor and slows under the brake.
inline void spinInAir(const WheelCollider& wc, WheelState& s, float r, float dt) {
    float inertia = std::max(0.5f * wc.wheelMass * r * r, 1e-3f);
    s.angularVelocity += wc.motorTorque / inertia * dt;
    float brake = std::max(wc.brakeTorque, 0.0f) / inertia * dt;
    s.angularVelocity = std::abs(s.angularVelocity) <= brake
                            ? 0.0f
                            : s.angularVelocity - std::copysign(brake, s.angularVelocity);
    s.angularVelocity /= 1.0f + 0.5f * dt;
    s.locked = false;
}

// The tyre's force on a grounded wheel carrying `share` of the body's mass, along `fwd`
// (fx) and across it (fy), within the friction ellipse; sets whether the wheel locks.
inline void tyreForce(const WheelCollider& wc, WheelState& s, float r, const Vec3& vNow,
                      const Vec3& vEnd, const Vec3& fwd, const Vec3& side, float share, float dt,
                      float& fx, float& fy) {
    float along = glm::dot(vEnd, fwd);
    float across = glm::dot(vEnd, side);
    float N = s.load;

    // Side force: grows with the slip angle to full grip at the peak, and never more
    // than what stops the sideways slide within this step.
    float slip = std::atan2(std::abs(across), std::abs(glm::dot(vNow, fwd)) + 0.1f) * kRadToDeg;
    float grip = wc.sidewaysGrip * N * std::min(1.0f, slip / std::max(wc.peakSlipAngle, 0.1f));
    fy = -std::copysign(std::min(grip, std::abs(across) * share / dt), across);

    // Along the wheel: the motor's push, and the brake (with rolling resistance) taking
    // away up to what would stop the contact point.
    float drive = wc.motorTorque / r;
    float brakeLimit = std::max(wc.brakeTorque, 0.0f) / r + wc.rollingResistance * N;
    float toStop = -along * share / dt;
    float brake = std::clamp(toStop - drive, -brakeLimit, brakeLimit);
    fx = drive + brake;

    float mx = std::max(wc.forwardGrip * N, 1e-6f), my = std::max(wc.sidewaysGrip * N, 1e-6f);
    float usage = std::sqrt((fx / mx) * (fx / mx) + (fy / my) * (fy / my));
    if (usage > 1.0f) {
        fx /= usage;
        fy /= usage;
    }
    // A brake stronger than the tyre's grip locks the wheel while the car still slides.
    s.locked = std::max(wc.brakeTorque, 0.0f) / r > wc.forwardGrip * N + std::abs(drive) &&
               std::abs(glm::dot(vNow, fwd)) > 0.05f;
}

// The suspension of one wheel: casts its ray, pushes the body up at the wheel, and
// returns the load (0 for a wheel in the air).
float suspend(PhysicsWorld& world, btRigidBody& bt, const BodyFrame& f, WheelLink& link, float dt) {
    WheelCollider& wc = *link.wheel;
    WheelState& s = wc.state.value;
    s.wasGrounded = s.grounded;
    s.grounded = false;
    s.load = 0;
    s.forwardForce = s.sidewaysForce = 0;
    if (!wc.isActiveAndEnabled()) return 0;
    float r = std::max(wc.radius, 0.01f);
    float travel = std::max(wc.suspensionDistance, 0.0f);
    link.wheelRot = f.rot * link.relRot;
    link.up = link.wheelRot * kUp;
    const Vec3& up = link.up;
    Vec3 top = f.objPos + f.rot * link.relPos;
    // The ray starts one radius above the top of the travel, so a wheel pushed past
    // its bump stop still finds the ground.
    RayQuery q;
    q.maxDistance = travel + 2.0f * r;
    q.layerMask = kAllLayers;
    q.triggers = TriggerQuery::Ignore;
    q.staticOnly = true;
    RaycastHit hit;
    if (!world.raycast(top + up * r, -up, hit, q)) {
        s.extension = travel;
        return 0;
    }
    float ext = hit.distance - 2.0f * r;
    float compression = travel - ext;
    float rate;
    if (s.wasGrounded)
        rate = (compression - s.previousCompression) / dt;
    else
        rate = -glm::dot(f.v + glm::cross(f.w, top - f.com), up);
    float force = wc.suspensionSpring * std::min(compression, travel) + wc.suspensionDamper * rate;
    if (compression > travel) force += 10.0f * wc.suspensionSpring * (compression - travel);
    force = std::clamp(force, 0.0f, wc.maxSuspensionForce);
    s.grounded = true;
    s.extension = std::clamp(ext, 0.0f, travel);
    s.previousCompression = compression;
    s.contactPoint = hit.point;
    s.contactNormal = hit.normal;
    s.ground = hit.collider;
    s.load = force;
    bt.applyForce(toBt(hit.normal * force), toBt(top - f.com));
    return force;
}

}  // namespace

void PhysicsWorld::Impl::stepWheels(BodyRecord& b, float dt) {
    btRigidBody& bt = *b.bt;
    float invMass = bt.getInvMass();
    const btTransform& x = bt.getWorldTransform();
    BodyFrame f;
    f.rot = glm::normalize(toQuat(x.getRotation()));
    f.com = toVec(x.getOrigin());
    f.objPos = f.com - f.rot * b.com;
    f.v = toVec(bt.getLinearVelocity());
    f.w = toVec(bt.getAngularVelocity());
    if (invMass <= 0) return;
    f.mass = 1.0f / invMass;
    Vec3 gravityNow = (bt.getFlags() & BT_DISABLE_WORLD_GRAVITY) ? Vec3(0.0f) : gravity;
    f.freeAccel = gravityNow + toVec(bt.getTotalForce()) * invMass;

    float totalLoad = 0;
    for (WheelLink& link : b.wheels) totalLoad += suspend(owner, bt, f, link, dt);
    for (WheelLink& link : b.wheels) {
        WheelCollider& wc = *link.wheel;
        WheelState& s = wc.state.value;
        float r = std::max(wc.radius, 0.01f);
        if (!s.grounded) {
            spinInAir(wc, s, r, dt);
            continue;
        }
        if (totalLoad <= 0 || s.load <= 0) continue;
        // Grounded: the suspension placed it.
        Vec3 n = s.contactNormal;
        Vec3 heading = link.wheelRot * link.localHeading(wc.steerAngle);
        Vec3 fwd = normalizedOrZero(heading - n * glm::dot(heading, n));
        if (fwd == Vec3(0.0f)) continue;
        Vec3 side = glm::cross(n, fwd);
        Vec3 point = s.contactPoint + link.up * wc.forceAppPointDistance;
        Vec3 vNow = f.v + glm::cross(f.w, point - f.com);
        Vec3 vEnd = vNow + f.freeAccel * dt;
        float share = f.mass * s.load / totalLoad;  // the part of the body this wheel carries
        float fx, fy;
        tyreForce(wc, s, r, vNow, vEnd, fwd, side, share, dt, fx, fy);
        s.forward = fwd;
        s.contactOffset = s.contactPoint - f.com;
        s.forwardForce = fx;
        s.sidewaysForce = fy;
        bt.applyForce(toBt(fwd * fx + side * fy), toBt(point - f.com));
    }
}

void PhysicsWorld::Impl::finishWheels(BodyRecord& b, float dt) {
    btRigidBody& bt = *b.bt;
    Vec3 v = toVec(bt.getLinearVelocity());
    Vec3 w = toVec(bt.getAngularVelocity());
    Quat bodyRot = b.objectRotation();
    for (WheelLink& link : b.wheels) {
        WheelCollider& wc = *link.wheel;
        WheelState& s = wc.state.value;
        float r = std::max(wc.radius, 0.01f);
        if (s.grounded) {
            if (s.locked) {
                s.angularVelocity = 0;
            } else {
                // A rolling wheel turns with the ground under it.
                Quat wheelRot = bodyRot * link.relRot;
                Vec3 heading = wheelRot * link.localHeading(wc.steerAngle);
                Vec3 n = s.contactNormal;
                Vec3 fwd = normalizedOrZero(heading - n * glm::dot(heading, n));
                Vec3 vp = v + glm::cross(w, s.contactOffset);
                s.angularVelocity = glm::dot(vp, fwd) / r;
            }
        }
        float spin = s.spinDegrees + s.angularVelocity * dt * kRadToDeg;
        s.spinDegrees =
            std::abs(spin) < 360.0f ? spin : std::fmod(spin, 360.0f);  // fmod would give it back
    }
}

}  // namespace lap
