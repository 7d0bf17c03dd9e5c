// The road surface, its painted edge lines, the kerbs, the run-off strips, the start line
// and the grid boxes.
#include <algorithm>
#include <cmath>

#include "scenes/circuit/CircuitBuild.h"

namespace lap::circuit {

namespace {

constexpr float kKerbWidth = 1.2f;
constexpr float kKerbRadius = 80;    // corners tighter than this get kerbs
constexpr float kGravelRadius = 45;  // and tighter than this a gravel trap on the outside

// A band across the track between two laterals (l0 < l1) from row a to row b, lifted by
// dy0 at l0 and dy1 at l1 along the surface normal; it faces up.
void band(ShapeBuilder& m, const TrackFrame& a, const TrackFrame& b, float sa, float sb, float l0,
          float l1, float dy0, float dy1, float l0b, float l1b) {
    auto at = [](const TrackFrame& f, float l, float dy) {
        return f.position + f.right * l + f.up * dy;
    };
    Vec3 a0 = at(a, l0, dy0), a1 = at(a, l1, dy1), b0 = at(b, l0b, dy0), b1 = at(b, l1b, dy1);
    Vec3 na = a.up, nb = b.up;
    if (std::abs(dy1 - dy0) > 1e-4f) {
        // A sloped band (a kerb): its own normal.
        na = glm::normalize(glm::cross(b0 - a0, a1 - a0));
        nb = na;
    }
    m.quad(m.vertex(a0, na, {sa, l0}), m.vertex(b0, nb, {sb, l0b}), m.vertex(b1, nb, {sb, l1b}),
           m.vertex(a1, na, {sa, l1}));
}

void band(ShapeBuilder& m, const TrackFrame& a, const TrackFrame& b, float sa, float sb, float l0,
          float l1, float dy0 = 0, float dy1 = 0) {
    band(m, a, b, sa, sb, l0, l1, dy0, dy1, l0, l1);
}

// The largest |curvature| within `reach` metres of s.
float peakCurvature(const CentreLine& line, float s, float reach) {
    float k = 0;
    for (float t = -reach; t <= reach; t += 1.0f)
        k = std::max(k, std::abs(line.curvatureAt(s + t)));
    return k;
}

}  // namespace

void gridSlotPlace(const CircuitData& data, int k, float& s, float& lateral) {
    const GridData& g = data.grid;
    s = g.rearGap + float(4 - k) * g.slotSpacing;
    bool poleColumn = k % 2 == 0;
    float side = (g.poleSide == Side::Left) == poleColumn ? -1.0f : 1.0f;
    lateral = side * g.lateral;
}

void buildRoad(Build& b) {
    const CentreLine& line = b.line;
    const float hw = line.halfWidth();
    for (size_t r = 0; r + 1 < b.rows.size(); ++r) {
        float s0 = b.rows[r], s1 = b.rows[r + 1];
        TrackFrame fa = line.frameAt(s0), fb = line.frameAt(s1);
        Vec3 mid = line.positionAt(0.5f * (s0 + s1));
        band(b.chunks.at(mid, Part::Asphalt), fa, fb, s0, s1, -hw, hw);

        ShapeBuilder& lines = b.chunks.at(mid, Part::Lines);
        band(lines, fa, fb, s0, s1, -hw + 0.2f, -hw + 0.45f, 0.012f, 0.012f);
        band(lines, fa, fb, s0, s1, hw - 0.45f, hw - 0.2f, 0.012f, 0.012f);

        float sm = 0.5f * (s0 + s1);
        bool kerbs = peakCurvature(line, sm, 8) > 1.0f / kKerbRadius;
        bool tight = peakCurvature(line, sm, 10) > 1.0f / kGravelRadius;
        for (Side side : {Side::Left, Side::Right}) {
            float sign = sideSign(side);
            float backA = runoffEdge(line, s0, side), backB = runoffEdge(line, s1, side);
            // A gravel trap on the outside of a tight corner; grass everywhere else.
            bool gravel = tight && isOutside(line, sm, side);
            ShapeBuilder& runoff = b.chunks.at(mid, gravel ? Part::Gravel : Part::Grass);
            if (side == Side::Left)
                band(runoff, fa, fb, s0, s1, -backA, -hw, 0, 0, -backB, -hw);
            else
                band(runoff, fa, fb, s0, s1, hw, backA, 0, 0, hw, backB);

            if (kerbs) {
                ShapeBuilder& kerb = b.chunks.at(mid, Part::Kerb);
                float in = hw * sign, out = (hw + kKerbWidth) * sign,
                      lip = (hw + kKerbWidth + 0.08f) * sign;
                // Top rising from the road edge, then a short face down into the run-off.
                if (side == Side::Left) {
                    band(kerb, fa, fb, s0, s1, out, in, 0.06f, 0.015f);
                    band(kerb, fa, fb, s0, s1, lip, out, -0.03f, 0.06f);
                } else {
                    band(kerb, fa, fb, s0, s1, in, out, 0.015f, 0.06f);
                    band(kerb, fa, fb, s0, s1, out, lip, 0.06f, -0.03f);
                }
            }
        }
    }
}

void buildStartArea(Build& b) {
    const CentreLine& line = b.line;
    const float hw = line.halfWidth();
    // The start and finish line: a chequered band across the road.
    {
        TrackFrame fa = line.frameAt(-0.6f), fb = line.frameAt(0.6f);
        band(b.chunks.at(fa.position, Part::Checker), fa, fb, -0.6f, 0.6f, -hw, hw, 0.014f, 0.014f);
    }
    // A painted box in front of and beside each grid slot.
    for (int k = 0; k < 5; ++k) {
        float s, lat;
        gridSlotPlace(b.data, k, s, lat);
        float outer = lat + (lat < 0 ? -1.3f : 1.3f);
        ShapeBuilder& m = b.chunks.at(line.positionAt(s), Part::Lines);
        TrackFrame f0 = line.frameAt(s + 2.5f), f1 = line.frameAt(s + 2.7f);
        band(m, f0, f1, s + 2.5f, s + 2.7f, lat - 1.3f, lat + 1.3f, 0.012f, 0.012f);
        TrackFrame g0 = line.frameAt(s - 0.8f), g1 = line.frameAt(s + 2.5f);
        float l0 = outer > 0 ? outer - 0.2f : outer;
        band(m, g0, g1, s - 0.8f, s + 2.5f, l0, l0 + 0.2f, 0.012f, 0.012f);
    }
}

}  // namespace lap::circuit
