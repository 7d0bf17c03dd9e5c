// What stands around the track: the start gantry, grandstands, trees, billboards and
// cones. All of it behind the barriers, placed the same way every time from the seed.
#include <algorithm>
#include <cmath>

#include "platform/render/BoardArt.h"
#include "scenes/circuit/CircuitBuild.h"

namespace lap::circuit {

namespace {

struct KeepOut {
    Vec2 centre;
    float radius;
};

// A textured card facing whoever sees its corners as a (bottom left), bb (bottom right),
// c (top right), d (top left): u runs 0..`repeats` left to right, v v0..v1 up.
void card(Build& b, Part part, const Vec3& a, const Vec3& bb, const Vec3& c, const Vec3& d,
          float repeats, float v0, float v1) {
    ShapeBuilder& m = b.chunks.at(0.5f * (a + c), part);
    Vec3 n = glm::normalize(glm::cross(d - a, bb - a));
    m.quad(m.vertex(a, n, {0, v0}), m.vertex(d, n, {0, v1}), m.vertex(c, n, {repeats, v1}),
           m.vertex(bb, n, {repeats, v0}));
}
// A board of one brand of the atlas, `repeats` panels across.
void board(Build& b, const Vec3& a, const Vec3& bb, const Vec3& c, const Vec3& d, int brand,
           float repeats = 1) {
    card(b, Part::Boards, a, bb, c, d, repeats, boardV(brand, 0), boardV(brand, 1));
}

bool blocked(const std::vector<KeepOut>& k, Vec2 p, float clearance) {
    return std::any_of(k.begin(), k.end(), [&](const KeepOut& o) {
        return glm::length(p - o.centre) < o.radius + clearance;
    });
}

// How far behind the barriers a point lies (huge when far from the track).
float behindBarrier(const Build& b, Vec2 p) {
    TrackPoint tp;
    if (!b.line.nearestWithin({p.x, 0, p.y}, 80, tp)) return 1e6f;
    return std::abs(tp.lateral) - barrierBack(b.line, tp.s, tp.side());
}

void gantry(Build& b, std::vector<KeepOut>& keep) {
    TrackFrame f = b.line.frameAt(0);
    Vec3 x = f.flatRight, y = kUp, z = glm::cross(x, y);  // z along the track
    float left = barrierBack(b.line, 0, Side::Left) + 0.9f,
          right = barrierBack(b.line, 0, Side::Right) + 0.9f;
    Vec3 pl = b.line.surfacePoint(0, -left), pr = b.line.surfacePoint(0, right);
    for (Vec3 p : {pl, pr}) {
        b.chunks.at(p, Part::Steel).box(p + y * 3.75f, x, y, z, {0.35f, 4.25f, 0.35f});
        keep.push_back({{p.x, p.z}, 2});
    }
    float top = std::max(pl.y, pr.y);
    Vec3 mid = 0.5f * (pl + pr);
    mid.y = top;
    float span = glm::length(Vec2(pr.x - pl.x, pr.z - pl.z));
    Vec3 beam = mid + y * 7.0f;
    b.chunks.at(mid, Part::Steel)
        .box(beam, x, y, z, {0.5f * span, 0.5f, 0.5f}, ShapeBuilder::kAllFaces);
    // The game's own board along both faces of the beam.
    float w = 0.5f * span - 0.6f, h = 0.42f;
    float repeats = std::max(1.0f, std::round(2 * w / (8 * h)));
    for (float face : {-1.0f, 1.0f}) {
        Vec3 c = beam + z * (face * 0.52f);
        Vec3 a = c - x * w - y * h, bb = c + x * w - y * h, cc = c + x * w + y * h,
             d = c - x * w + y * h;
        // Seen from the +z side, +x is on the left.
        if (face > 0)
            board(b, bb, a, d, cc, 3, repeats);
        else
            board(b, a, bb, cc, d, 3, repeats);
    }
    // The start lights under the beam.
    for (int i = -2; i <= 2; ++i)
        b.chunks.at(mid, Part::Lights)
            .box(beam + x * (0.8f * float(i)) - y * 0.8f, x, y, z, {0.25f, 0.25f, 0.15f},
                 ShapeBuilder::kAllFaces);
}

void grandstand(Build& b, const GrandstandData& g, std::vector<KeepOut>& keep, int brand) {
    float s = b.line.wrap(g.at);
    TrackFrame f = b.line.frameAt(s);
    float sign = sideSign(g.side);
    Vec3 out = f.flatRight * sign, y = kUp;
    // Box axes: x across (outwards), y up, z along; keep the rotation proper.
    Vec3 x = out, z = glm::cross(x, y);
    float start = barrierBack(b.line, s, g.side) + 2.5f;
    Vec3 base = b.line.surfacePoint(s, sign * start);
    base.y -= 0.05f;
    const int tiers = 6;
    const float depth = 1.4f, rise = 0.7f;
    for (int k = 0; k < tiers; ++k) {
        float topY = rise * float(k + 1);
        Vec3 c = base + x * (depth * float(k) + 0.5f * depth) + y * (0.5f * (topY - 0.5f));
        Vec3 h{0.5f * depth, 0.5f * (topY + 0.5f), 0.5f * g.length};
        b.chunks.at(c, Part::Seats).box(c, x, y, z, h, ShapeBuilder::kPosY);
        b.chunks.at(c, Part::Concrete)
            .box(c, x, y, z, h, ShapeBuilder::kNegX | ShapeBuilder::kPosZ | ShapeBuilder::kNegZ);
    }
    float backX = depth * tiers;
    float wallTop = rise * tiers + 3.2f;
    Vec3 wall = base + x * (backX + 0.2f) + y * (0.5f * (wallTop - 0.5f));
    b.chunks.at(wall, Part::Concrete)
        .box(wall, x, y, z, {0.2f, 0.5f * (wallTop + 0.5f), 0.5f * g.length});
    // The crowd: a card of people sitting on each tier, facing the track (seen from the
    // track, +z is on the left).
    const float halfL = 0.5f * g.length - 0.3f;
    for (int k = 0; k < tiers; ++k) {
        float X = depth * float(k + 1) - 0.45f, y0 = rise * float(k + 1), y1 = y0 + 0.95f;
        card(b, Part::Crowd, base + x * X + y * y0 + z * halfL, base + x * X + y * y0 - z * halfL,
             base + x * X + y * y1 - z * halfL, base + x * X + y * y1 + z * halfL,
             std::round(2 * halfL / 3.6f), 0, 1);
    }
    {
        float X = -0.82f, y0 = wallTop - 0.62f, y1 = wallTop + 0.22f;
        float L = 0.5f * g.length + 0.5f;
        board(b, base + x * X + y * y0 + z * L, base + x * X + y * y0 - z * L,
              base + x * X + y * y1 - z * L, base + x * X + y * y1 + z * L, brand,
              std::round(2 * L / (4 * (y1 - y0))));
    }
    Vec3 roof = base + x * (0.5f * backX) + y * (wallTop + 0.1f);
    b.chunks.at(roof, Part::Roof)
        .box(roof, x, y, z, {0.5f * backX + 0.8f, 0.12f, 0.5f * g.length + 0.5f},
             ShapeBuilder::kAllFaces);
    for (float t = -0.5f; t <= 0.5f; t += 0.25f) {
        Vec3 c = base + x * (0.5f * backX) + z * (t * g.length);
        keep.push_back({{c.x, c.z}, 0.5f * backX + 3});
    }
}

void trees(Build& b, const TerrainGrid& grid, Rng& rng, const std::vector<KeepOut>& keep) {
    const int count = b.data.scenery.trees;
    std::vector<Vec2> placed;
    // Over the circuit and some way beyond it, so the woods continue towards the hills.
    Vec2 lo = grid.innerMin - Vec2(90), hi = grid.innerMax + Vec2(90);
    int attempts = 0;
    while (int(placed.size()) < count && attempts < count * 60) {
        ++attempts;
        Vec2 centre{rng.range(lo.x, hi.x), rng.range(lo.y, hi.y)};
        if (behindBarrier(b, centre) < 12) continue;
        int inCluster = 3 + rng.below(6);
        for (int t = 0; t < inCluster * 4 && int(placed.size()) < count && inCluster > 0; ++t) {
            float a = rng.range(0, 6.2831853f), r = 18 * std::sqrt(rng.uniform());
            Vec2 p = centre + r * Vec2(std::cos(a), std::sin(a));
            if (behindBarrier(b, p) < 7 || blocked(keep, p, 2)) continue;
            if (std::any_of(placed.begin(), placed.end(),
                            [&](Vec2 q) { return glm::length(p - q) < 3.5f; }))
                continue;
            placed.push_back(p);
            --inCluster;
            float H = rng.range(6, 11);
            Vec3 base{p.x, grid.heightAt(p.x, p.y) - 0.3f, p.y};
            float turn = rng.range(0, 1.2f);
            b.chunks.at(base, Part::Trunk)
                .cone(base, 0.28f, 0.35f * H, 5, {1, 1, 1, 1}, 0.18f, turn);
            Part leaves = rng.uniform() < 0.4f ? Part::LeavesLight : Part::Leaves;
            ShapeBuilder& m = b.chunks.at(base, leaves);
            m.cone(base + Vec3(0, 0.25f * H, 0), 0.3f * H * rng.range(0.85f, 1.1f), 0.6f * H, 7,
                   {1, 1, 1, 1}, 0, turn);
            m.cone(base + Vec3(0, 0.55f * H, 0), 0.2f * H, 0.45f * H, 7, {1, 1, 1, 1}, 0,
                   turn + 0.3f);
        }
    }
}

// Corners, where the eye goes: billboards and cones stand on their outside.
std::vector<float> cornerStations(const CentreLine& line, float radius) {
    std::vector<float> out;
    for (float s = 0; s < line.length(); s += 5)
        if (std::abs(line.curvatureAt(s)) > 1 / radius) out.push_back(s);
    return out;
}

void billboards(Build& b, Rng& rng, std::vector<KeepOut>& keep) {
    auto stations = cornerStations(b.line, 90);
    if (stations.empty()) return;
    std::vector<float> used;
    for (int i = 0, tries = 0; i < b.data.scenery.billboards && tries < 200; ++tries) {
        float s = stations[size_t(rng.below(int(stations.size())))];
        if (std::any_of(used.begin(), used.end(), [&](float u) {
                return std::min(b.line.ahead(u, s), b.line.ahead(s, u)) < 50;
            }))
            continue;
        used.push_back(s);
        ++i;
        Side side = isOutside(b.line, s, Side::Left) ? Side::Left : Side::Right;
        float sign = sideSign(side);
        TrackFrame f = b.line.frameAt(s);
        Vec3 base = b.line.surfacePoint(s, sign * (barrierBack(b.line, s, side) + 3.5f));
        // Turned towards the cars that come into the corner.
        Vec3 flatT = glm::normalize(Vec3(f.tangent.x, 0, f.tangent.z));
        Vec3 z = glm::normalize(-f.flatRight * sign * 0.8f - flatT * 0.6f), y = kUp,
             x = glm::cross(y, z);
        Vec3 c = base + y * 2.0f;
        Vec3 h{3.0f, 1.0f, 0.1f};
        // The face shows a brand, each board the next one (the two draws that once chose
        // its colours stay, so the cones and trees behind stand where they always have).
        rng.below(3);
        rng.below(2);
        b.chunks.at(c, Part::BoardWhite)
            .box(c, x, y, z, h, ShapeBuilder::kAllFaces & ~unsigned(ShapeBuilder::kPosZ));
        Vec3 f0 = c + z * h.z;
        // The face looks along +z: seen from there, +x is on the left.
        board(b, f0 + x * h.x - y * h.y, f0 - x * h.x - y * h.y, f0 - x * h.x + y * h.y,
              f0 + x * h.x + y * h.y, i);
        for (float px : {-2.4f, 2.4f})
            b.chunks.at(c, Part::Steel)
                .box(base + x * px + y * 0.6f - z * 0.2f, x, y, z, {0.08f, 1.1f, 0.08f},
                     ShapeBuilder::kNoBottom);
        keep.push_back({{c.x, c.z}, 4});
    }
}

// A marshals' post: a striped tent on four poles, a marshal in orange beside it with a
// yellow flag. `x` points away from the track, `z` along it.
void marshalPost(Build& b, const Vec3& ground, const Vec3& x, const Vec3& z) {
    const Vec3 y = kUp;
    const float half = 1.2f, eaves = 2.1f, peak = 2.9f;
    for (float u : {-half, half})
        for (float v : {-half, half})
            b.chunks.at(ground, Part::Steel)
                .box(ground + x * u + z * v + y * (0.5f * eaves), x, y, z,
                     {0.04f, 0.5f * eaves, 0.04f}, ShapeBuilder::kNoBottom);
    // The roof: eight triangles round the peak, red and white by turns.
    Vec3 top = ground + y * peak;
    Vec3 ring[8];
    for (int k = 0; k < 8; ++k) {
        float a = 6.2831853f * (float(k) + 0.5f) / 8;
        float r = half * 1.35f / std::max(std::abs(std::cos(a)), std::abs(std::sin(a))) * 0.75f;
        ring[k] = ground + y * eaves + x * (r * std::cos(a)) + z * (r * std::sin(a));
    }
    for (int k = 0; k < 8; ++k) {
        const Vec3& p = ring[k];
        const Vec3& q = ring[(k + 1) % 8];
        ShapeBuilder& m = b.chunks.at(ground, k % 2 ? Part::TentWhite : Part::TentRed);
        // Wound to face up and out.
        Vec3 n = glm::cross(q - p, top - p);
        if (glm::dot(n, 0.5f * (p + q) - (ground + y * eaves)) < 0)
            m.flatTriangle(p, q, top);
        else
            m.flatTriangle(q, p, top);
        // A valance hanging from the eaves.
        Vec3 pd = p - y * 0.3f, qd = q - y * 0.3f;
        Vec3 out = 0.5f * (p + q) - (ground + y * eaves);
        if (glm::dot(glm::cross(q - p, pd - p), out) > 0)
            m.flatQuad(p, q, qd, pd);
        else
            m.flatQuad(q, p, pd, qd);
    }
    // The marshal and the flag, on the track side of the tent.
    Vec3 at = ground - x * (half + 0.5f) + z * 0.6f;
    b.chunks.at(at, Part::Marshal).box(at + y * 0.55f, x, y, z, {0.17f, 0.55f, 0.24f});
    b.chunks.at(at, Part::TentWhite).box(at + y * 1.24f, x, y, z, {0.12f, 0.13f, 0.12f});
    Vec3 pole = at + z * 0.32f;
    b.chunks.at(at, Part::Steel).box(pole + y * 1.1f, x, y, z, {0.02f, 0.6f, 0.02f});
    b.chunks.at(at, Part::BoardYellow)
        .box(pole + y * 1.5f + z * 0.3f, x, y, z, {0.01f, 0.2f, 0.3f}, ShapeBuilder::kAllFaces);
}

void cones(Build& b, Rng& rng) {
    auto stations = cornerStations(b.line, 50);
    if (stations.empty()) return;
    int left = b.data.scenery.cones;
    while (left > 0) {
        float s = stations[size_t(rng.below(int(stations.size())))];
        Side side = isOutside(b.line, s, Side::Left) ? Side::Left : Side::Right;
        float sign = sideSign(side);
        // A marshal's little stack of spare cones behind the barrier, and the post.
        for (int k = 0; k < 4 && left > 0; ++k, --left) {
            Vec3 p = b.line.surfacePoint(s + float(k) * 0.7f,
                                         sign * (barrierBack(b.line, s, side) + 1.2f));
            b.chunks.at(p, Part::Cone).cone(p - Vec3(0, 0.02f, 0), 0.2f, 0.55f, 6, {1, 1, 1, 1});
        }
        TrackFrame f = b.line.frameAt(s);
        Vec3 away = f.flatRight * sign;
        Vec3 ground = b.line.surfacePoint(s + 4.5f, sign * (barrierBack(b.line, s, side) + 3.6f));
        marshalPost(b, ground - Vec3(0, 0.05f, 0), away, glm::cross(away, kUp));
    }
}

}  // namespace

void buildProps(Build& b, const TerrainGrid& grid) {
    Rng rng(b.data.scenery.seed);
    std::vector<KeepOut> keep;
    gantry(b, keep);
    int brand = 0;
    for (const GrandstandData& g : b.data.scenery.grandstands) grandstand(b, g, keep, brand++);
    billboards(b, rng, keep);
    cones(b, rng);
    trees(b, grid, rng, keep);
}

}  // namespace lap::circuit
