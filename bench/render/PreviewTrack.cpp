#include "PreviewTrack.h"

#include <algorithm>
#include <cmath>

namespace lap::preview {

// The loop runs up the straight at x = +radius (towards +z), round the far bend, down the
// straight at x = -radius and round the near bend; the start is at the origin's side.
Vec3 PreviewTrack::point(float d) const {
    float L = length();
    d = std::fmod(d, L);
    if (d < 0) d += L;
    float half = straight * 0.5f, arc = 3.14159265f * radius;
    if (d < half) return {radius, 0, d};
    d -= half;
    if (d < arc) {
        float a = d / radius;
        return {radius * std::cos(a), 0, half + radius * std::sin(a)};
    }
    d -= arc;
    if (d < straight) return {-radius, 0, half - d};
    d -= straight;
    if (d < arc) {
        float a = d / radius;
        return {-radius * std::cos(a), 0, -half - radius * std::sin(a)};
    }
    d -= arc;
    return {radius, 0, -half + d};
}

Vec3 PreviewTrack::direction(float d) const {
    return normalizedOrZero(point(d + 0.5f) - point(d - 0.5f));
}

float PreviewTrack::distanceTo(const Vec3& p) const {
    float half = straight * 0.5f;
    float z = std::clamp(p.z, -half, half);
    Vec2 q(p.x, p.z - z);
    if (p.z > half || p.z < -half) return std::abs(glm::length(q) - radius);
    return std::abs(std::abs(p.x) - radius);
}

}  // namespace lap::preview
