#pragma once
// A closed racing line as a polyline with distances along it: nearest point, points and
// headings a given distance ahead, and curvature. The autopilot drives along one.
#include <vector>

#include "platform/core/Math.h"

namespace lap {

class RacingLine {
public:
    RacingLine() = default;
    explicit RacingLine(std::vector<Vec3> points);

    bool empty() const { return points_.size() < 2; }
    float length() const { return length_; }
    // Distance along the line of the point nearest to `p`. With a hint (the last answer)
    // only the neighbourhood is searched, so following a car costs little per frame.
    float project(const Vec3& p, float hint = -1) const;
    Vec3 pointAt(float s) const;
    Vec3 directionAt(float s) const;  // unit, horizontal
    // Signed curvature (1/m) around distance s, positive turning right, measured over a
    // few metres so the corners of the polyline do not show.
    float curvatureAt(float s) const;
    float wrap(float s) const;

private:
    size_t segmentAt(float s) const;
    std::vector<Vec3> points_;
    std::vector<float> cumulative_;  // distance at each point; last entry = length
    float length_ = 0;
};

}  // namespace lap
