// The ground the physics drives on: the road and run-off as a few long strips, and the
// terrain next to them, in far fewer triangles than what is drawn.
#include <cmath>

#include "scenes/circuit/CircuitBuild.h"

namespace lap::circuit {

void buildGroundCollision(Build& b, const TerrainGrid& g) {
    const CentreLine& line = b.line;
    const float hw = line.halfWidth();
    ShapeBuilder m;
    // The drawn road's own cross-sections, so that wheels roll exactly on what is drawn;
    // across, one strip for the road and one for each run-off.
    const std::vector<float>& rows = b.rows;
    uint32_t prev[4] = {0, 0, 0, 0};
    for (size_t r = 0; r < rows.size(); ++r) {
        TrackFrame f = line.frameAt(rows[r]);
        float lats[4] = {-runoffEdge(line, rows[r], Side::Left), -hw, hw,
                         runoffEdge(line, rows[r], Side::Right)};
        uint32_t cur[4];
        for (int k = 0; k < 4; ++k) cur[k] = m.vertex(f.position + f.right * lats[k], f.up);
        if (r > 0)
            for (int k = 0; k < 3; ++k) m.quad(prev[k], cur[k], cur[k + 1], prev[k + 1]);
        std::copy(cur, cur + 4, prev);
    }
    // Terrain cells near the track, in case a car ever leaves it.
    const float reach = hw + 12 + CentreLine::kBarrierThickness + 36;
    for (size_t j = 0; j + 1 < g.zs.size(); ++j) {
        for (size_t i = 0; i + 1 < g.xs.size(); ++i) {
            if (g.xs[i] < g.innerMin.x || g.xs[i + 1] > g.innerMax.x || g.zs[j] < g.innerMin.y ||
                g.zs[j + 1] > g.innerMax.y)
                continue;
            if (g.cellUnderRunoff(i, j)) continue;
            Vec3 c = 0.25f * (g.vertex(i, j) + g.vertex(i + 1, j) + g.vertex(i, j + 1) +
                              g.vertex(i + 1, j + 1));
            TrackPoint tp;
            if (!line.nearestWithin(c, reach, tp)) continue;
            m.quad(m.vertex(g.vertex(i, j), kUp), m.vertex(g.vertex(i, j + 1), kUp),
                   m.vertex(g.vertex(i + 1, j + 1), kUp), m.vertex(g.vertex(i + 1, j), kUp));
        }
    }
    b.out.groundCollision = m.finish("Ground collision");
}

}  // namespace lap::circuit
