#pragma once
// The track's centre line: a closed centripetal Catmull-Rom spline through the control
// points, resampled at equal distances, with the height profile, banking, racing line and
// the run-off on each side blended along it. Distance along the track (s) starts at the
// first control point, where the finish line is, and grows in the driving direction.
//
// Everything the geometry, the scene assembly and the autopilot ask about the track's
// shape is answered here: the frame at a distance, the nearest centre-line point to a
// world position, whether a position lies within the barriers.
#include <vector>

#include "platform/core/Math.h"
#include "scenes/circuit/CircuitData.h"

namespace lap {

// The road's frame at a distance along the track.
struct TrackFrame {
    float s = 0;
    Vec3 position{0};      // centre of the road surface
    Vec3 tangent{0};       // along the track, following the grade
    Vec3 right{0};         // across the road surface, following the banking
    Vec3 up{0};            // road surface normal
    Vec3 flatRight{0};     // horizontal, to the right of the heading
    float curvature = 0;   // 1/m; positive turning right
    float grade = 0;       // rise per metre along the track
    float bank = 0;        // degrees; positive lowers the right-hand edge
    float racingLine = 0;  // metres from the centre, positive to the right
};

// Where a world position lies relative to the track (measured horizontally).
struct TrackPoint {
    float s = 0;         // distance along the track of the nearest centre-line point
    float lateral = 0;   // signed distance from the centre line, positive to the right
    float distance = 0;  // horizontal distance to the centre line
    Vec3 centre{0};      // the nearest centre-line point
    Side side() const { return lateral >= 0 ? Side::Right : Side::Left; }
};

class CentreLine {
public:
    // Thickness of the barriers measured across the track, outward from their inner face.
    static constexpr float kBarrierThickness = 0.8f;
    // Narrowest run-off left on the inside of a tight corner.
    static constexpr float kMinRunoff = 1.5f;

    explicit CentreLine(const CircuitData& data, float step = 0.5f);

    float length() const { return length_; }
    float halfWidth() const { return halfWidth_; }
    // s folded into [0, length).
    float wrap(float s) const;
    // How far ahead `to` lies from `from`, driving forward: [0, length).
    float ahead(float from, float to) const;

    TrackFrame frameAt(float s) const;
    Vec3 positionAt(float s) const { return frameAt(s).position; }
    Vec3 directionAt(float s) const;  // frameAt(s).tangent, without the rest of the frame
    // A point of the road surface plane (continued across the run-off) at `lateral`.
    Vec3 surfacePoint(float s, float lateral) const;
    float heightAt(float s) const;
    float curvatureAt(float s) const;

    // Run-off width between the road edge and the barrier on one side.
    float runoffAt(float s, Side side) const;
    // Distance from the centre line to the inner face of the barrier on one side.
    float barrierOffsetAt(float s, Side side) const;

    // The nearest centre-line point, by horizontal distance.
    TrackPoint nearest(const Vec3& world) const;
    // As nearest(), but only looks within `maxDistance`; false when nothing is that close.
    bool nearestWithin(const Vec3& world, float maxDistance, TrackPoint& out) const;
    // Between the barriers (horizontally), the road and its run-off.
    bool isOnCircuit(const Vec3& world) const;

    // Distance along the track of control point i.
    float controlPointStation(size_t i) const { return stations_.at(i); }
    size_t controlPointCount() const { return stations_.size(); }
    // The control point nearest to a distance along the track (for messages).
    size_t controlPointNear(float s) const;

    // Rate of change of the grade (1/m): negative over a crest, positive in a dip.
    float verticalCurvatureAt(float s) const;

private:
    struct Sample {
        Vec2 xz{0};
        Vec2 dir{0};  // horizontal heading, unit
        float height = 0;
        float grade = 0;
        float bank = 0;
        float curvature = 0;
        float line = 0;
        float runoff[2] = {0, 0};  // left, right
    };

    void buildSpline(const CircuitData& data);
    void buildProfiles(const CircuitData& data);
    void buildRunoff(const CircuitData& data);
    void buildGrid();
    // The samples either side of s and the fraction from the first towards the second.
    struct Span {
        const Sample& a;
        const Sample& b;
        float f;
    };
    Span spanAt(float s) const;
    // The horizontal heading at a span's fraction, unit.
    static Vec2 headingAt(const Span& sp) {
        return glm::normalize(sp.a.dir + (sp.b.dir - sp.a.dir) * sp.f);
    }
    // get(sample) at s, straight between the samples either side.
    template <class Get>
    float interpolated(float s, Get get) const;
    // The centre and the horizontal right of the road at s (as frameAt gives them).
    void centreAndFlatRight(float s, Vec3& centre, Vec2& flatRight) const;
    static constexpr size_t kCoarse = 8;  // fine samples per chord in the search grid

    // A segment of the search, from a to a + ab, with its squared length.
    struct Segment {
        Vec2 a{0}, ab{0};
        float len2 = 0;
        float distance2(const Vec2& p, float& t) const;
    };

    float length_ = 0;
    float step_ = 0.5f;
    float halfWidth_ = 5;
    float runoff_ = 5;
    std::vector<Sample> samples_;
    std::vector<float> stations_;

    // Uniform grid over the samples' segments, for nearest-point queries.
    float cell_ = 8;
    Vec2 gridMin_{0};
    int gridW_ = 0, gridH_ = 0;
    std::vector<std::vector<uint32_t>> cells_;
    // For each cell, how many cells away (in rings) the nearest cell holding a chord is:
    // every point of the line lies in a cell that holds one.
    std::vector<uint16_t> ringsToLine_;
    std::vector<Segment> fine_;    // sample i to sample i + 1
    std::vector<Segment> chords_;  // sample i to sample i + kCoarse, by i / kCoarse
};

}  // namespace lap
