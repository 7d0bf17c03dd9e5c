#include "platform/core/Math.h"

#include <algorithm>
#include <cmath>

namespace lap {

Quat angleAxis(float degrees, const Vec3& axis) {
    return glm::angleAxis(degrees * kDegToRad, axis);
}

Quat fromEuler(const Vec3& d) {
    return angleAxis(d.y, kUp) * angleAxis(d.x, kRight) * angleAxis(d.z, kForward);
}

static float wrap360(float deg) {
    // Within a turn fmod gives the angle back as it is (angles from the inverse
    // trigonometric functions always are): skip the call then.
    float r = std::abs(deg) < 360.0f ? deg : std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

Vec3 toEuler(const Quat& qIn) {
    Quat q = glm::normalize(qIn);
    glm::mat3 m = glm::mat3_cast(q);  // m[col][row]
    float m12 = m[2][1];              // row 1, column 2 = -sin(x)
    float x, y, z;
    if (m12 < 0.99999f && m12 > -0.99999f) {
        x = std::asin(-m12);
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: the heading takes the whole turn.
        x = m12 <= -0.99999f ? glm::half_pi<float>() : -glm::half_pi<float>();
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {wrap360(x * kRadToDeg), wrap360(y * kRadToDeg), wrap360(z * kRadToDeg)};
}

Quat lookRotation(const Vec3& forward, const Vec3& up) {
    float len = glm::length(forward);
    if (len < 1e-12f) return identityQuat();
    Vec3 f = forward / len;
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) {
        // Forward parallel to up: pick any right axis perpendicular to forward.
        r = glm::cross(std::abs(f.x) < 0.9f ? kRight : kForward, f);
        r = glm::cross(f, r);
    }
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

float angleBetween(const Quat& a, const Quat& b) {
    float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return std::acos(d) * 2.0f * kRadToDeg;
}

Quat nlerp(const Quat& a, const Quat& b, float t) {
    t = clamp01(t);
    Quat bb = glm::dot(a, b) < 0 ? -b : b;
    Quat r(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t,
           a.z + (bb.z - a.z) * t);
    return glm::normalize(r);
}

Vec3 lerp(const Vec3& a, const Vec3& b, float t) {
    t = clamp01(t);
    return a + (b - a) * t;
}

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

}  // namespace lap
