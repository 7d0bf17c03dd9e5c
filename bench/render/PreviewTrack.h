#pragma once
// The preview circuit: a stadium loop (two straights joined by half circles) on the
// ground plane, measured by distance along its centre line.
#include "platform/core/Math.h"

namespace lap::preview {

struct PreviewTrack {
    float straight = 220.0f;  // length of each straight
    float radius = 70.0f;     // of the two bends
    float width = 11.0f;      // road width

    float length() const { return 2.0f * straight + 2.0f * 3.14159265f * radius; }
    // Position on the centre line (y = 0) and the direction of travel at `distance`.
    Vec3 point(float distance) const;
    Vec3 direction(float distance) const;
    // Horizontal distance from a point to the centre line.
    float distanceTo(const Vec3& p) const;
};

}  // namespace lap::preview
