#pragma once
// Shared pieces of the circuit generator (not for use outside scenes/circuit): the parts
// a chunk's meshes are sorted into, the chunk grid, a seeded random source, the terrain's
// height field and the builders of each kind of geometry.
#include <array>
#include <cstdint>
#include <vector>

#include "scenes/circuit/CircuitGeometry.h"
#include "scenes/circuit/ShapeBuilder.h"

namespace lap::circuit {

// What geometry is made of. The surfaces (road, grass, terrain...) each get a mesh of
// their own per chunk; the coloured pieces (tyre bundles, trees, stands, boards) are drawn
// as vertex colours within one mesh per chunk, so that a chunk costs a handful of draw
// calls rather than one per colour.
enum class Part {
    Asphalt,
    Lines,
    Kerb,
    Grass,
    Gravel,
    Checker,
    Terrain,
    Rail,
    Lights,
    Tyres,
    Props,  // meshes that hold the coloured pieces below
    TyresBlack,
    TyresRed,
    TyresWhite,
    Posts,
    Leaves,
    LeavesLight,
    Trunk,
    Concrete,
    Seats,
    Roof,
    BoardBlue,
    BoardYellow,
    BoardRed,
    BoardWhite,
    Cone,
    Steel,
    Boards,
    Crowd,
    TentRed,
    TentWhite,
    Marshal,
    Count
};
constexpr size_t kPartCount = size_t(Part::Count);
const char* partName(Part p);
Material partMaterial(Part p);
// The mesh a part's geometry goes into (itself, Tyres or Props), and the vertex colour it
// gets there (white for a mesh of its own, which has the colour in its material).
Part drawnAs(Part p);
Color tintOf(Part p);

// splitmix64: the same numbers on every platform and library, unlike <random>'s
// distributions.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t next();
    float uniform();  // [0, 1)
    float range(float lo, float hi) { return lo + (hi - lo) * uniform(); }
    int below(int n) { return int(next() % uint64_t(n)); }

private:
    uint64_t state_;
};

// Sorts geometry into a grid of chunks by where it sits.
class ChunkSet {
public:
    ChunkSet(Vec2 min, Vec2 max, int columns, int rows);
    ShapeBuilder& at(const Vec3& where, Part part);
    // The far surroundings: one chunk that is never out of range.
    ShapeBuilder& far(Part part);
    std::vector<VisualChunk> finish();

private:
    Vec2 min_, max_;
    int columns_, rows_;
    std::vector<std::array<ShapeBuilder, kPartCount>> chunks_;  // last one is "far"
};

// The ground around the track: the road's own level near it (a little below the run-off,
// which covers it), gentle undulation further out and hills towards the horizon.
class TerrainField {
public:
    TerrainField(const CentreLine& line, const SceneryData& scenery);
    // Height of the ground; `inside` tells whether the point is under the run-off.
    float height(float x, float z, bool* inside = nullptr) const;

private:
    float farHeight(float x, float z) const;
    const CentreLine& line_;
    float hills_;
    float reach_;  // beyond this distance from the centre line only the far ground counts
    struct Wave {
        Vec2 dir;
        float frequency, phase, amplitude;
    };
    std::vector<Wave> waves_;
    std::vector<Vec3> anchors_;  // centre-line points the far ground's level follows
};

// The terrain's vertices on a rectilinear grid: fine over the circuit, coarser towards the
// horizon. Cells split along the diagonal from (i, j) to (i + 1, j + 1).
struct TerrainGrid {
    std::vector<float> xs, zs;
    std::vector<float> heights;     // xs.size() * zs.size(), x fastest
    std::vector<uint8_t> inside;    // the vertex is under the run-off
    Vec2 innerMin{0}, innerMax{0};  // the fine part, over the circuit
    size_t index(size_t i, size_t j) const { return j * xs.size() + i; }
    float at(size_t i, size_t j) const { return heights[index(i, j)]; }
    Vec3 vertex(size_t i, size_t j) const { return {xs[i], at(i, j), zs[j]}; }
    // Height of the triangulated surface (what is drawn) at a point.
    float heightAt(float x, float z) const;
    // All four corners of cell (i, j) lie under the run-off.
    bool cellUnderRunoff(size_t i, size_t j) const {
        return inside[index(i, j)] && inside[index(i + 1, j)] && inside[index(i, j + 1)] &&
               inside[index(i + 1, j + 1)];
    }
};
TerrainGrid makeTerrainGrid(const TerrainField& field, Vec2 innerMin, Vec2 innerMax);

struct Build {
    const CircuitData& data;
    const CentreLine& line;
    CircuitGeometry& out;
    ChunkSet& chunks;
    std::vector<float> rows;  // distances along the track of the road's cross-sections
};

// Cross-sections close enough that no segment turns, climbs, dips or twists too much; the first is
// at the finish line and the last closes the lap at its length.
std::vector<float> trackRows(const CentreLine& line, float maxStep, float maxTurn);

void buildRoad(Build& b);
void buildStartArea(Build& b);
void buildBarriers(Build& b);
void buildTerrain(Build& b, const TerrainGrid& grid);
void buildProps(Build& b, const TerrainGrid& grid);
void buildGroundCollision(Build& b, const TerrainGrid& grid);
// Without `pixels` the picture keeps its size and the mapping but holds no pixels (a run
// that shows nothing never looks at them).
CircuitMap drawCircuitMap(const CentreLine& line, int size, bool pixels = true);

// Where grid slot k (0 is the pole) stands: distance along the track and lateral offset.
void gridSlotPlace(const CircuitData& data, int k, float& s, float& lateral);

// Distance from the centre line to the outer face of the barrier on one side.
inline float barrierBack(const CentreLine& line, float s, Side side) {
    return line.barrierOffsetAt(s, side) + CentreLine::kBarrierThickness;
}

// The run-off's strip (and the ground the physics drives on) reaches this far beyond
// the barrier, so that no terrain shows between them.
constexpr float kRunoffPastBarrier = 0.6f;

// Distance from the centre line to the outer edge of the run-off on one side.
inline float runoffEdge(const CentreLine& line, float s, Side side) {
    return barrierBack(line, s, side) + kRunoffPastBarrier;
}

// Is this side of the track the outside of the corner at s?
inline bool isOutside(const CentreLine& line, float s, Side side) {
    float k = line.curvatureAt(s);
    return side == Side::Left ? k > 0 : k < 0;
}

}  // namespace lap::circuit
