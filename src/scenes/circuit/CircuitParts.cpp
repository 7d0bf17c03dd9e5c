/*
 * Describes the look of the circuit's parts in one table, sorts shapes into spatial chunks as they
 * are built, and picks the distances at which the track is cut into rows. A builder asks a
 * ChunkSet for the ShapeBuilder of a part at a place and adds shapes to it. Parts that share a
 * drawnAs target share that builder and differ by tint, which keeps the number of meshes low. Once
 * all shapes are in, finish turns the non-empty builders into named meshes with materials and
 * bounds.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "scenes/circuit/CircuitBuild.h"

namespace lap::circuit {

namespace {

// Rows are looked up by the numeric value of Part, so their order must match the enum. Where
// drawnAs names another part, ChunkSet::finish takes name and material from that other row, and
// this one supplies just its colour, as a tint.
struct PartInfo {
    const char* name;
    Color color;
    SurfaceKind surface;
    float textureScale;
    bool castsShadow;
    Part drawnAs;
};

constexpr Color kWhite{1, 1, 1, 1};

// The ground pieces receive shadows but cast none: they are the ground.
const PartInfo kParts[kPartCount] = {
    {"Asphalt", {0.33f, 0.33f, 0.35f, 1}, SurfaceKind::Asphalt, 8, false, Part::Asphalt},
    {"Lines", {0.95f, 0.95f, 0.92f, 1}, SurfaceKind::Plain, 1, false, Part::Lines},
    {"Kerb", kWhite, SurfaceKind::Kerb, 2, false, Part::Kerb},
    {"Grass", {0.38f, 0.60f, 0.26f, 1}, SurfaceKind::Grass, 6, false, Part::Grass},
    {"Gravel", {0.76f, 0.68f, 0.52f, 1}, SurfaceKind::Dirt, 3, false, Part::Gravel},
    {"Checker", kWhite, SurfaceKind::Checker, 1, false, Part::Checker},
    {"Terrain", {0.42f, 0.62f, 0.28f, 1}, SurfaceKind::Grass, 10, false, Part::Terrain},
    {"Rail", {0.72f, 0.74f, 0.77f, 1}, SurfaceKind::Barrier, 2, true, Part::Rail},
    {"Lights", {0.90f, 0.10f, 0.08f, 1}, SurfaceKind::Emissive, 1, false, Part::Lights},
    {"Tyres", kWhite, SurfaceKind::Barrier, 1, true, Part::Tyres},
    {"Props", kWhite, SurfaceKind::Plain, 1, true, Part::Props},
    {"TyresBlack", {0.13f, 0.13f, 0.14f, 1}, SurfaceKind::Barrier, 1, true, Part::Tyres},
    {"TyresRed", {0.78f, 0.12f, 0.10f, 1}, SurfaceKind::Barrier, 1, true, Part::Tyres},
    {"TyresWhite", {0.92f, 0.92f, 0.90f, 1}, SurfaceKind::Barrier, 1, true, Part::Tyres},
    {"Posts", {0.45f, 0.46f, 0.48f, 1}, SurfaceKind::Plain, 1, true, Part::Props},
    {"Leaves", {0.16f, 0.38f, 0.15f, 1}, SurfaceKind::Plain, 1, true, Part::Props},
    {"LeavesLight", {0.30f, 0.50f, 0.18f, 1}, SurfaceKind::Plain, 1, true, Part::Props},
    {"Trunk", {0.40f, 0.27f, 0.15f, 1}, SurfaceKind::Plain, 1, true, Part::Props},
    {"Concrete", {0.68f, 0.67f, 0.64f, 1}, SurfaceKind::Plain, 1, true, Part::Props},
    {"Seats", {0.15f, 0.35f, 0.75f, 1}, SurfaceKind::Plain, 1, true, Part::Props},
    {"Roof", {0.85f, 0.86f, 0.88f, 1}, SurfaceKind::Plain, 1, true, Part::Props},
    {"BoardBlue", {0.10f, 0.30f, 0.80f, 1}, SurfaceKind::Plain, 1, true, Part::Props},
    {"BoardYellow", {0.98f, 0.80f, 0.10f, 1}, SurfaceKind::Plain, 1, true, Part::Props},
    {"BoardRed", {0.85f, 0.12f, 0.12f, 1}, SurfaceKind::Plain, 1, true, Part::Props},
    {"BoardWhite", {0.95f, 0.95f, 0.95f, 1}, SurfaceKind::Plain, 1, true, Part::Props},
    {"Cone", {1.0f, 0.45f, 0.05f, 1}, SurfaceKind::Plain, 1, true, Part::Props},
    {"Steel", {0.55f, 0.57f, 0.60f, 1}, SurfaceKind::Plain, 1, true, Part::Props},
    {"Boards", kWhite, SurfaceKind::Boards, 1, false, Part::Boards},
    {"Crowd", kWhite, SurfaceKind::Crowd, 1, false, Part::Crowd},
    {"TentRed", {0.85f, 0.14f, 0.12f, 1}, SurfaceKind::Plain, 1, true, Part::Props},
    {"TentWhite", {0.95f, 0.95f, 0.93f, 1}, SurfaceKind::Plain, 1, true, Part::Props},
    {"Marshal", {1.0f, 0.5f, 0.1f, 1}, SurfaceKind::Plain, 1, true, Part::Props},
};

}  // namespace

const char* partName(Part p) {
    return kParts[size_t(p)].name;
}

Part drawnAs(Part p) {
    return kParts[size_t(p)].drawnAs;
}

// A part drawn as itself has its colour in the material, so its tint stays white. TyresRed goes
// into the Tyres mesh, whose material is white, so the tint has to carry the red.
Color tintOf(Part p) {
    return drawnAs(p) == p ? kWhite : kParts[size_t(p)].color;
}

Material partMaterial(Part p) {
    const PartInfo& i = kParts[size_t(p)];
    Material m;
    m.color = i.color;
    m.surface = i.surface;
    m.textureScale = i.textureScale;
    m.castsShadow = i.castsShadow;
    return m;
}

// SplitMix64: the state advances by a fixed odd step and the output is a scrambled copy, so equal
// seeds repeat the same sequence.
uint64_t Rng::next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Keeps the top 24 bits, which a float holds exactly, so the result can be 0 but stays below 1.
float Rng::uniform() {
    return float(next() >> 40) / float(1ull << 24);
}

// The one chunk beyond columns * rows is the far chunk, kept last.
ChunkSet::ChunkSet(Vec2 min, Vec2 max, int columns, int rows)
    : min_(min), max_(max), columns_(columns), rows_(rows), chunks_(size_t(columns * rows + 1)) {}

// Places outside the area go to the nearest border chunk. With 4 columns, 60% of the way across
// gives int(2.4), column 2, and the far edge gives 4, clamped to 3. The tint is set on a shared
// builder, so finish adding one part's shapes before asking for another that is drawn as the same
// part.
ShapeBuilder& ChunkSet::at(const Vec3& where, Part part) {
    Vec2 f = (Vec2(where.x, where.z) - min_) / (max_ - min_);
    int cx = std::clamp(int(f.x * float(columns_)), 0, columns_ - 1);
    int cz = std::clamp(int(f.y * float(rows_)), 0, rows_ - 1);
    ShapeBuilder& b = chunks_[size_t(cz * columns_ + cx)][size_t(drawnAs(part))];
    b.setTint(tintOf(part));
    return b;
}

ShapeBuilder& ChunkSet::far(Part part) {
    ShapeBuilder& b = chunks_.back()[size_t(drawnAs(part))];
    b.setTint(tintOf(part));
    return b;
}

std::vector<VisualChunk> ChunkSet::finish() {
    std::vector<VisualChunk> out;
    for (size_t i = 0; i < chunks_.size(); ++i) {
        VisualChunk chunk;
        bool isFar = i + 1 == chunks_.size();
        chunk.name = isFar ? std::string("Far")
                           : "Chunk " + std::to_string(i % size_t(columns_)) + "-" +
                                 std::to_string(i / size_t(columns_));
        Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
        for (size_t p = 0; p < kPartCount; ++p) {
            ShapeBuilder& b = chunks_[i][p];
            if (b.empty()) continue;
            VisualPart part;
            part.name = partName(Part(p));
            part.mesh = b.finish(chunk.name + " " + part.name);
            part.material = partMaterial(Part(p));
            // Bounds come from the vertices, not the grid cell, because a shape filed by one point
            // may reach into neighbouring cells.
            for (const Vec3& v : part.mesh->positions) {
                lo = glm::min(lo, v);
                hi = glm::max(hi, v);
            }
            chunk.parts.push_back(std::move(part));
        }
        // Without parts, lo and hi still hold their inverted starting values, which must not
        // become bounds.
        if (chunk.parts.empty()) continue;
        chunk.boundsMin = lo;
        chunk.boundsMax = hi;
        out.push_back(std::move(chunk));
    }
    return out;
}

// Returns increasing distances from 0 to the full length, both included, closer together where the
// road bends, crests or twists. maxTurn is the heading change allowed per segment, in radians: at
// 0.06, a 50 m radius allows 3 m.
std::vector<float> trackRows(const CentreLine& line, float maxStep, float maxTurn) {
    const float L = line.length();
    const float minStep = 0.5f;
    const float maxSag = 0.02f;  // metres between the curved road and a straight segment
    // Where the banking changes, each flat triangle twists the road a little: keep the
    // change per segment small enough that the road edge stays within 2 cm.
    const float maxBankStep = 0.5f;
    std::vector<float> rows{0.0f};
    float s = 0;
    while (true) {
        float ds = maxStep;
        // Samples the stretch ahead every half metre. As ds shrinks the loop ends sooner, so bends
        // beyond the shortened segment are not looked at.
        for (float t = 0; t <= ds; t += 0.5f) {
            float k = std::abs(line.curvatureAt(s + t));
            float kv = std::abs(line.verticalCurvatureAt(s + t));
            if (k > 1e-6f) ds = std::min(ds, maxTurn / k);
            // A chord of length ds sags by about kv * ds * ds / 8; solved for ds, a kv of 0.01
            // allows 4 m.
            if (kv > 1e-6f) ds = std::min(ds, std::sqrt(8 * maxSag / kv));
            float dBank =
                std::abs(line.frameAt(s + t + 0.5f).bank - line.frameAt(s + t - 0.5f).bank);
            if (dBank > 1e-4f) ds = std::min(ds, maxBankStep / dBank);
        }
        // The floor guarantees progress, even where a limit above asks for less.
        ds = std::max(ds, minStep);
        s += ds;
        // Stretches the last segment to the end rather than leave a sliver. With 4 m steps and a
        // length of 101, s = 100 is past 99.8, so the row after 96 is 101.
        if (s >= L - 0.3f * ds) {
            rows.push_back(L);
            break;
        }
        rows.push_back(s);
    }
    return rows;
}

}  // namespace lap::circuit
