/*
 * Measures a closed polyline by distance along it. The constructor sums the segment lengths once;
 * the queries wrap their distance into one lap, find the segment by binary search and interpolate.
 * Heading is built on points, and curvature on headings.
 */
#include "vehicle/RacingLine.h"

#include <algorithm>
#include <cmath>

namespace lap {

// The extra last entry closes the loop: a square of side 10 gives 0, 10, 20, 30, 40.
RacingLine::RacingLine(std::vector<Vec3> points) : points_(std::move(points)) {
    cumulative_.assign(points_.size() + 1, 0.0f);
    for (size_t i = 0; i < points_.size(); ++i) {
        const Vec3& a = points_[i];
        const Vec3& b = points_[(i + 1) % points_.size()];
        cumulative_[i + 1] = cumulative_[i] + glm::distance(a, b);
    }
    length_ = cumulative_.empty() ? 0 : cumulative_.back();
}

float RacingLine::wrap(float s) const {
    if (length_ <= 0) return 0;
    s = std::fmod(s, length_);
    // fmod keeps the sign, so -5 on a lap of 40 becomes 35.
    return s < 0 ? s + length_ : s;
}

size_t RacingLine::segmentAt(float s) const {
    s = wrap(s);
    // Finds the first entry beyond s and steps back one: on that square, 25 gives segment 2. The
    // clamp below catches s rounded up to the full length. Needs at least one point.
    auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), s);
    size_t i = size_t(std::max<ptrdiff_t>(0, (it - cumulative_.begin()) - 1));
    return std::min(i, points_.size() - 1);
}

Vec3 RacingLine::pointAt(float s) const {
    if (empty()) return points_.empty() ? Vec3(0) : points_[0];
    s = wrap(s);
    size_t i = segmentAt(s);
    const Vec3& a = points_[i];
    const Vec3& b = points_[(i + 1) % points_.size()];
    float segLen = cumulative_[i + 1] - cumulative_[i];
    float t = segLen > 0 ? (s - cumulative_[i]) / segLen : 0;
    return a + (b - a) * t;
}

Vec3 RacingLine::directionAt(float s) const {
    // A 4 m chord smooths the corners; if it has no horizontal extent, kForward stands in.
    Vec3 d = pointAt(s + 2.0f) - pointAt(s - 2.0f);
    d.y = 0;
    float len = glm::length(d);
    return len > 1e-6f ? d / len : kForward;
}

float RacingLine::curvatureAt(float s) const {
    const float h = 6.0f;
    Vec3 a = directionAt(s - h), b = directionAt(s + h);
    float cross = a.z * b.x - a.x * b.z;  // positive: turning toward +x from +z (right)
    float dot = glm::clamp(a.x * b.x + a.z * b.z, -1.0f, 1.0f);
    // Heading change over 12 m: 0.24 radians gives 0.02, a radius of 50 m.
    return std::atan2(cross, dot) / (2 * h);
}

float RacingLine::project(const Vec3& p, float hint) const {
    if (empty()) return 0;
    size_t n = points_.size();
    size_t first = 0, count = n;
    if (hint >= 0) {
        // Search a window around the hint: 60 m back and ahead covers a frame at any speed.
        size_t center = segmentAt(hint);
        size_t span = 0;
        float covered = 0;
        // Counted ahead, then used on both sides: 10 m segments give span 6 and 13 segments to
        // search.
        while (covered < 60.0f && span < n / 2) {
            covered += cumulative_[(center + span) % n + 1] - cumulative_[(center + span) % n];
            ++span;
        }
        first = (center + n - span) % n;
        // Capped so that a short line is not searched twice.
        count = std::min(n, 2 * span + 1);
    }
    float best = 1e30f, bestS = 0;
    for (size_t k = 0; k < count; ++k) {
        size_t i = (first + k) % n;
        const Vec3& a = points_[i];
        const Vec3& b = points_[(i + 1) % n];
        Vec3 ab = b - a;
        float len2 = glm::dot(ab, ab);
        float t = len2 > 0 ? glm::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0;
        Vec3 q = a + ab * t;
        float d2 = glm::dot(p - q, p - q);
        if (d2 < best) {
            best = d2;
            bestS = cumulative_[i] + t * std::sqrt(len2);
        }
    }
    // The end of the closing segment equals the full length and wraps to 0.
    return wrap(bestS);
}

}  // namespace lap
