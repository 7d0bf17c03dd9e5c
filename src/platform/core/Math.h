#pragma once
// Vector and rotation types of the engine. Axes: x to the right, y up, z forward.
// Rotations are unit quaternions; Euler angles are in degrees and apply z, then x, then y,
// so a heading is the angle about y.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace lap {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Color&) const = default;
};

constexpr float kDegToRad = 0.017453292519943295f;
constexpr float kRadToDeg = 57.29577951308232f;

inline const Vec3 kRight{1, 0, 0};
inline const Vec3 kUp{0, 1, 0};
inline const Vec3 kForward{0, 0, 1};

inline Quat identityQuat() {
    return Quat(1, 0, 0, 0);
}

// Rotation of `degrees` about `axis` (unit length).
Quat angleAxis(float degrees, const Vec3& axis);
// Rotation from Euler angles in degrees: z first, then x, then y.
Quat fromEuler(const Vec3& degrees);
// Euler angles in degrees, each in [0, 360), that give back `q` through fromEuler.
Vec3 toEuler(const Quat& q);
// Rotation whose forward axis points along `forward` and whose up axis is as close to
// `up` as possible. A zero forward gives no rotation.
Quat lookRotation(const Vec3& forward, const Vec3& up = kUp);
// Angle in degrees between two rotations, 0..180.
float angleBetween(const Quat& a, const Quat& b);
// Normalised linear interpolation of rotations, t clamped to 0..1.
Quat nlerp(const Quat& a, const Quat& b, float t);
Vec3 lerp(const Vec3& a, const Vec3& b, float t);
// Unit vector, or zero when the length is 0.00001 or less. Inline: the wheel step calls
// it several times per wheel and physics step.
inline Vec3 normalizedOrZero(const Vec3& v) {
    float len = glm::length(v);
    return len > 0.00001f ? v / len : Vec3(0);
}
float clamp01(float v);

}  // namespace lap
