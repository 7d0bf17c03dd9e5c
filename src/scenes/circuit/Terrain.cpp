// The ground the circuit is laid in.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "scenes/circuit/CircuitBuild.h"

namespace lap::circuit {

namespace {

float smoothstep(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

constexpr float kShelf = 10;    // level ground behind the barriers before the land rises
constexpr float kBlend = 30;    // over which the land rises from the shelf to the far ground
constexpr float kUnder = 0.3f;  // how far the ground stays below the run-off that covers it
constexpr float kInnerCell = 12;

// Grid lines from lo to hi every `cell`, then outwards in growing steps to the horizon.
std::vector<float> gridLines(float lo, float hi, float cell) {
    std::vector<float> v;
    int n = std::max(1, int(std::ceil((hi - lo) / cell)));
    float step = (hi - lo) / float(n);
    for (int i = 0; i <= n; ++i) v.push_back(lo + step * float(i));
    std::vector<float> before, after;
    float d = cell, a = lo, b = hi;
    while (a > lo - 320) {
        d *= 1.4f;
        a -= d;
        b += d;
        before.push_back(a);
        after.push_back(b);
    }
    before.push_back(lo - 1500);
    after.push_back(hi + 1500);
    std::vector<float> out(before.rbegin(), before.rend());
    out.insert(out.end(), v.begin(), v.end());
    out.insert(out.end(), after.begin(), after.end());
    return out;
}

}  // namespace

TerrainField::TerrainField(const CentreLine& line, const SceneryData& scenery)
    : line_(line), hills_(scenery.hills) {
    reach_ = line.halfWidth() + 12 + CentreLine::kBarrierThickness + kShelf + kBlend;
    Rng rng(scenery.seed * 7919u + 17u);
    float total = 0;
    for (int i = 0; i < 6; ++i) {
        float a = rng.range(0, 6.2831853f);
        float wavelength = rng.range(70, 300);
        float amp = wavelength / 300;  // long waves carry most of the height
        waves_.push_back(
            {{std::cos(a), std::sin(a)}, 6.2831853f / wavelength, rng.range(0, 6.2831853f), amp});
        total += amp;
    }
    for (auto& w : waves_) w.amplitude /= total;
    for (float s = 0; s < line.length(); s += 10) anchors_.push_back(line.positionAt(s));
}

float TerrainField::farHeight(float x, float z) const {
    // The level of the land follows the track's heights, weighted towards the nearest part.
    double sum = 0, weight = 0;
    float nearest2 = 1e30f;
    for (const Vec3& a : anchors_) {
        float d2 = (a.x - x) * (a.x - x) + (a.z - z) * (a.z - z);
        nearest2 = std::min(nearest2, d2);
        double q = double(d2) + 400.0;
        double w = 1.0 / (q * std::sqrt(q));
        sum += w * a.y;
        weight += w;
    }
    float level = float(sum / weight);
    float noise = 0;
    for (const Wave& w : waves_)
        noise += w.amplitude * std::sin(w.frequency * (w.dir.x * x + w.dir.y * z) + w.phase);
    float edge = std::sqrt(nearest2) - (line_.halfWidth() + 8);
    float amp = 1.2f + hills_ * smoothstep(30, 220, edge);
    // Mostly rising: hills around the circuit rather than pits.
    return level + amp * (0.3f + 0.7f * noise);
}

float TerrainField::height(float x, float z, bool* inside) const {
    if (inside) *inside = false;
    TrackPoint tp;
    if (!line_.nearestWithin({x, 0, z}, reach_, tp)) return farHeight(x, z);
    Side side = tp.side();
    float sign = sideSign(side);
    float lat = std::abs(tp.lateral);
    float back = barrierBack(line_, tp.s, side);
    float runoffEnd = back + kRunoffPastBarrier;
    TrackFrame f = line_.frameAt(tp.s);
    if (lat <= runoffEnd) {
        if (inside) *inside = lat < runoffEnd - 0.5f;
        return (f.position + f.right * (sign * lat)).y - kUnder;
    }
    float edge = (f.position + f.right * (sign * runoffEnd)).y;
    float near = edge - kUnder + (kUnder - 0.05f) * smoothstep(runoffEnd, runoffEnd + 3, lat);
    float t = smoothstep(back + kShelf, back + kShelf + kBlend, lat);
    return t > 0 ? near + (farHeight(x, z) - near) * t : near;
}

float TerrainGrid::heightAt(float x, float z) const {
    size_t i = size_t(std::clamp(long(std::upper_bound(xs.begin(), xs.end(), x) - xs.begin()) - 1,
                                 0L, long(xs.size()) - 2));
    size_t j = size_t(std::clamp(long(std::upper_bound(zs.begin(), zs.end(), z) - zs.begin()) - 1,
                                 0L, long(zs.size()) - 2));
    float u = std::clamp((x - xs[i]) / (xs[i + 1] - xs[i]), 0.0f, 1.0f);
    float v = std::clamp((z - zs[j]) / (zs[j + 1] - zs[j]), 0.0f, 1.0f);
    float h00 = at(i, j), h10 = at(i + 1, j), h01 = at(i, j + 1), h11 = at(i + 1, j + 1);
    if (v >= u) return h00 + (h11 - h01) * u + (h01 - h00) * v;
    return h00 + (h10 - h00) * u + (h11 - h10) * v;
}

namespace {

// How close a triangle over the run-off may come to its surface.
constexpr float kRunoffClearance = 0.15f;

// Each triangle near the run-off is tested at ten points across it. Where a point lies
// under the run-off, the highest the triangle may reach there depends only on where it is,
// not on the corners' heights: it is found once, not again on every pass.
struct RunoffProbes {
    struct Probe {
        float wa, wb, wc;  // the point's weights of the three corners
        float limit;
    };
    struct Triangle {
        size_t corner[3];
        size_t firstProbe, probeCount;
    };
    std::vector<Triangle> triangles;
    std::vector<Probe> probes;
};

bool touchesRunoff(const TerrainGrid& g, size_t i, size_t j) {
    return g.inside[g.index(i, j)] || g.inside[g.index(i + 1, j)] || g.inside[g.index(i, j + 1)] ||
           g.inside[g.index(i + 1, j + 1)];
}

// Cells next to one that reaches under the run-off may cross it too.
bool nearRunoff(const TerrainGrid& g, size_t i, size_t j) {
    const size_t nx = g.xs.size(), nz = g.zs.size();
    for (size_t jj = j ? j - 1 : 0; jj <= std::min(j + 1, nz - 2); ++jj)
        for (size_t ii = i ? i - 1 : 0; ii <= std::min(i + 1, nx - 2); ++ii)
            if (touchesRunoff(g, ii, jj)) return true;
    return false;
}

// Neighbouring triangles share their corners and often the points along a shared side:
// the field's height at the very same coordinates is the same, so it is found once.
// Corners are grid vertices, whose heights the grid already holds.
class FieldHeights {
public:
    FieldHeights(const TerrainGrid& g, const TerrainField& field) : g_(g), field_(field) {}

    // The run-off surface less kUnder at (x, z), or the field's height there; `corner` is
    // the grid vertex at that point, or ~0 for a point inside a triangle.
    float at(size_t corner, float x, float z, bool& in) {
        const size_t nx = g_.xs.size();
        if (corner < g_.heights.size() &&
            std::bit_cast<uint32_t>(x) == std::bit_cast<uint32_t>(g_.xs[corner % nx]) &&
            std::bit_cast<uint32_t>(z) == std::bit_cast<uint32_t>(g_.zs[corner / nx])) {
            in = g_.inside[corner];
            return g_.heights[corner];
        }
        uint64_t key = uint64_t(std::bit_cast<uint32_t>(x)) << 32 | std::bit_cast<uint32_t>(z);
        auto [it, fresh] = known_.try_emplace(key);
        if (fresh) it->second.first = field_.height(x, z, &it->second.second);
        in = it->second.second;
        return it->second.first;
    }

private:
    const TerrainGrid& g_;
    const TerrainField& field_;
    std::unordered_map<uint64_t, std::pair<float, bool>> known_;
};

// The ten points of one triangle: those under the run-off become its probes.
void probeTriangle(const TerrainGrid& g, const size_t (&t)[3], FieldHeights& heights,
                   RunoffProbes& out) {
    const size_t nx = g.xs.size();
    RunoffProbes::Triangle tri{{t[0], t[1], t[2]}, out.probes.size(), 0};
    for (int a = 0; a <= 3; ++a)
        for (int b = 0; a + b <= 3; ++b) {
            float wa = float(a) / 3, wb = float(b) / 3, wc = 1 - wa - wb;
            float x = g.xs[t[0] % nx] * wa + g.xs[t[1] % nx] * wb + g.xs[t[2] % nx] * wc;
            float z = g.zs[t[0] / nx] * wa + g.zs[t[1] / nx] * wb + g.zs[t[2] / nx] * wc;
            size_t corner = a == 3 ? t[0] : b == 3 ? t[1] : a + b == 0 ? t[2] : ~size_t(0);
            bool in = false;
            float under = heights.at(corner, x, z, in);  // run-off surface less kUnder
            if (in) out.probes.push_back({wa, wb, wc, under + kUnder - kRunoffClearance});
        }
    tri.probeCount = out.probes.size() - tri.firstProbe;
    if (tri.probeCount > 0) out.triangles.push_back(tri);
}

RunoffProbes runoffProbes(const TerrainGrid& g, const TerrainField& field) {
    const size_t nx = g.xs.size(), nz = g.zs.size();
    RunoffProbes out;
    FieldHeights heights(g, field);
    for (size_t j = 0; j + 1 < nz; ++j) {
        for (size_t i = 0; i + 1 < nx; ++i) {
            if (!nearRunoff(g, i, j)) continue;
            const size_t tris[2][3] = {{g.index(i, j), g.index(i, j + 1), g.index(i + 1, j + 1)},
                                       {g.index(i, j), g.index(i + 1, j + 1), g.index(i + 1, j)}};
            for (const auto& t : tris) probeTriangle(g, t, heights, out);
        }
    }
    return out;
}

// Up to three passes: a triangle that rises too close to the run-off takes its corners
// down by its worst excess (a lowered corner can pull a neighbour's side down with it).
void lowerTriangles(TerrainGrid& g, const RunoffProbes& r) {
    for (int pass = 0; pass < 3; ++pass) {
        bool lowered = false;
        for (const RunoffProbes::Triangle& t : r.triangles) {
            float worst = 0;
            for (size_t k = t.firstProbe; k < t.firstProbe + t.probeCount; ++k) {
                const RunoffProbes::Probe& p = r.probes[k];
                float y = g.heights[t.corner[0]] * p.wa + g.heights[t.corner[1]] * p.wb +
                          g.heights[t.corner[2]] * p.wc;
                worst = std::max(worst, y - p.limit);
            }
            if (worst > 0) {
                for (size_t c : t.corner) g.heights[c] -= worst;
                lowered = true;
            }
        }
        if (!lowered) break;
    }
}

// Each vertex sits below the run-off where it lies under it, but a flat triangle between
// vertices can still rise through it: across a banked corner, or between two parts of the
// track at different heights. Wherever a triangle over the run-off comes closer than a
// hand's width to its surface, its corners go down.
void sinkBelowRunoff(TerrainGrid& g, const TerrainField& field) {
    lowerTriangles(g, runoffProbes(g, field));
}

}  // namespace

TerrainGrid makeTerrainGrid(const TerrainField& field, Vec2 innerMin, Vec2 innerMax) {
    TerrainGrid g;
    g.innerMin = innerMin;
    g.innerMax = innerMax;
    g.xs = gridLines(innerMin.x, innerMax.x, kInnerCell);
    g.zs = gridLines(innerMin.y, innerMax.y, kInnerCell);
    g.heights.resize(g.xs.size() * g.zs.size());
    g.inside.resize(g.heights.size());
    for (size_t j = 0; j < g.zs.size(); ++j) {
        for (size_t i = 0; i < g.xs.size(); ++i) {
            bool in = false;
            g.heights[g.index(i, j)] = field.height(g.xs[i], g.zs[j], &in);
            g.inside[g.index(i, j)] = in;
        }
    }
    sinkBelowRunoff(g, field);
    return g;
}

void buildTerrain(Build& b, const TerrainGrid& g) {
    const size_t nx = g.xs.size(), nz = g.zs.size();
    // Smooth normals from the neighbouring grid heights.
    std::vector<Vec3> normals(g.heights.size());
    for (size_t j = 0; j < nz; ++j) {
        for (size_t i = 0; i < nx; ++i) {
            size_t i0 = i ? i - 1 : i, i1 = std::min(i + 1, nx - 1);
            size_t j0 = j ? j - 1 : j, j1 = std::min(j + 1, nz - 1);
            float dhdx = (g.at(i1, j) - g.at(i0, j)) / (g.xs[i1] - g.xs[i0]);
            float dhdz = (g.at(i, j1) - g.at(i, j0)) / (g.zs[j1] - g.zs[j0]);
            normals[g.index(i, j)] = glm::normalize(Vec3(-dhdx, 1, -dhdz));
        }
    }
    // A little variety in the grass: drier patches and darker slopes.
    auto tint = [&](size_t i, size_t j) {
        Vec3 p = g.vertex(i, j);
        float patch = 0.5f + 0.5f * std::sin(p.x * 0.045f + 1.3f) * std::sin(p.z * 0.037f + 0.4f);
        float shade = 0.9f + 0.1f * normals[g.index(i, j)].y;
        return Color{shade * (0.86f + 0.14f * patch), shade * (0.95f + 0.05f * patch),
                     shade * (0.82f + 0.04f * patch), 1};
    };
    for (size_t j = 0; j + 1 < nz; ++j) {
        for (size_t i = 0; i + 1 < nx; ++i) {
            if (g.cellUnderRunoff(i, j)) continue;
            Vec3 c = 0.25f * (g.vertex(i, j) + g.vertex(i + 1, j + 1) + g.vertex(i + 1, j) +
                              g.vertex(i, j + 1));
            bool inner = c.x >= g.innerMin.x && c.x <= g.innerMax.x && c.z >= g.innerMin.y &&
                         c.z <= g.innerMax.y;
            ShapeBuilder& m = inner ? b.chunks.at(c, Part::Terrain) : b.chunks.far(Part::Terrain);
            auto v = [&](size_t a, size_t c2) {
                Vec3 p = g.vertex(a, c2);
                return m.vertex(p, normals[g.index(a, c2)], {p.x, p.z}, tint(a, c2));
            };
            m.quad(v(i, j), v(i, j + 1), v(i + 1, j + 1), v(i + 1, j));
        }
    }
}

}  // namespace lap::circuit
