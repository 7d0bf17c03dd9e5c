// The barriers along both sides: oriented boxes for the physics (overlapping at every
// joint, taller than they look, so no car slips through or over), and tyre walls or guard
// rails for the eye.
#include <cmath>

#include "scenes/circuit/CircuitBuild.h"

namespace lap::circuit {

namespace {

constexpr float kCollisionHeight = 1.6f;
constexpr float kSink = 0.4f;  // below the ground, so uneven ground leaves no gap
constexpr float kCollisionOverlap = 0.4f;

struct Axes {
    Vec3 x, y, z;
};

// Along the segment, upright, and x pointing to the right of the driving direction.
Axes segmentAxes(const Vec3& from, const Vec3& to) {
    Axes a;
    a.z = glm::normalize(to - from);
    a.y = glm::normalize(kUp - glm::dot(kUp, a.z) * a.z);
    a.x = glm::cross(a.y, a.z);
    return a;
}

Quat rotationOf(const Axes& a) {
    return glm::normalize(glm::quat_cast(glm::mat3(a.x, a.y, a.z)));
}

}  // namespace

void buildBarriers(Build& b) {
    const CentreLine& line = b.line;
    const float T = CentreLine::kBarrierThickness;
    const bool tyres = b.data.barrier == BarrierStyle::Tyres;
    float lastPost[2] = {-100, -100};
    for (size_t r = 0; r + 1 < b.rows.size(); ++r) {
        float s0 = b.rows[r], s1 = b.rows[r + 1];
        TrackFrame fa = line.frameAt(s0), fb = line.frameAt(s1);
        for (Side side : {Side::Left, Side::Right}) {
            float sign = sideSign(side);
            float la = sign * (line.barrierOffsetAt(s0, side) + 0.5f * T);
            float lb = sign * (line.barrierOffsetAt(s1, side) + 0.5f * T);
            Vec3 pa = fa.position + fa.right * la, pb = fb.position + fb.right * lb;
            float len = glm::length(pb - pa);
            if (len < 1e-3f) continue;
            Axes ax = segmentAxes(pa, pb);
            Vec3 mid = 0.5f * (pa + pb);

            CircuitBox box;
            box.rotation = rotationOf(ax);
            box.halfExtents = {0.5f * T, 0.5f * kCollisionHeight, 0.5f * len + kCollisionOverlap};
            box.centre = mid + ax.y * (0.5f * kCollisionHeight - kSink);
            b.out.barriers.push_back(box);

            if (tyres) {
                // Painted tyre bundles on the corners, plain black along the straights.
                Part part = Part::TyresBlack;
                if (std::abs(line.curvatureAt(0.5f * (s0 + s1))) > 1.0f / 80)
                    part = int(std::floor(s0 / 6.0f)) % 2 ? Part::TyresRed : Part::TyresWhite;
                b.chunks.at(mid, part).box(
                    mid + ax.y * 0.4f, ax.x, ax.y, ax.z, {0.5f * T, 0.5f, 0.5f * len + 0.05f},
                    ShapeBuilder::kPosX | ShapeBuilder::kNegX | ShapeBuilder::kPosY);
            } else {
                // A steel rail on the track side of the barrier line, on posts every few metres.
                Vec3 railCentre = mid - ax.x * (sign * (0.5f * T - 0.1f)) + ax.y * 0.65f;
                // Only the faces seen from the track: its front and its top.
                unsigned front = side == Side::Left ? ShapeBuilder::kPosX : ShapeBuilder::kNegX;
                b.chunks.at(mid, Part::Rail)
                    .box(railCentre, ax.x, ax.y, ax.z, {0.1f, 0.2f, 0.5f * len + 0.03f},
                         front | ShapeBuilder::kPosY);
                int k = side == Side::Left ? 0 : 1;
                if (s0 - lastPost[k] >= 7.5f) {
                    lastPost[k] = s0;
                    Vec3 post = pa - ax.x * (sign * (0.5f * T - 0.28f)) + ax.y * 0.35f;
                    b.chunks.at(mid, Part::Posts)
                        .box(post, ax.x, ax.y, ax.z, {0.06f, 0.45f, 0.06f},
                             front | ShapeBuilder::kPosZ | ShapeBuilder::kNegZ);
                }
            }
        }
    }
}

}  // namespace lap::circuit
