#include "scenes/circuit/CircuitGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "scenes/circuit/CircuitBuild.h"

namespace lap {

using namespace circuit;

namespace {

constexpr float kNodeHeight = 0.5f;  // path nodes ride this far above the road
constexpr float kNodeSpacing = 10;   // metres between path nodes, about
constexpr float kCheckpointBelow = 1.0f, kCheckpointAbove = 4.0f;
constexpr float kCheckpointDepth = 2.0f;  // along the track: never skipped between two steps

// A gate of two posts on the barriers and a banner between them, in the checkpoint box's
// frame (x across, y up, z along); the road surface is at y = groundY. The banner hangs
// above the trigger volume, clear of the cars and of the chase camera.
MeshPtr gateMesh(float left, float right, float groundY) {
    ShapeBuilder m;
    const float top = groundY + 5.6f;
    for (float x : {-left, right}) {
        float bottom = groundY - 1.4f;  // reaches into the ground on a banked corner
        m.box({x, 0.5f * (bottom + top), 0}, kRight, kUp, kForward,
              {0.15f, 0.5f * (top - bottom), 0.15f});
    }
    float span = 0.5f * (left + right);
    m.box({0.5f * (right - left), top - 0.35f, 0}, kRight, kUp, kForward, {span, 0.35f, 0.04f},
          ShapeBuilder::kAllFaces);
    return m.finish("Checkpoint gate");
}

void placeCheckpoints(CircuitGeometry& g) {
    const CentreLine& line = g.centre;
    const int n = g.data.checkpoints;
    for (int i = 0; i < n; ++i) {
        // Evenly spaced; the last lands on the finish line.
        float s = i + 1 == n ? 0.0f : line.length() * float(i + 1) / float(n);
        TrackFrame f = line.frameAt(s);
        float left = line.barrierOffsetAt(s, Side::Left),
              right = line.barrierOffsetAt(s, Side::Right);
        float half = std::max(left, right) + 0.5f * CentreLine::kBarrierThickness;
        float halfHeight = 0.5f * (kCheckpointBelow + kCheckpointAbove);
        CheckpointVolume cp;
        cp.s = s;
        cp.surface = f.position;
        cp.pose.position = f.position + kUp * (halfHeight - kCheckpointBelow);
        cp.pose.rotation = lookRotation(Vec3(f.tangent.x, 0, f.tangent.z), kUp);
        cp.halfExtents = {half, halfHeight, 0.5f * kCheckpointDepth};
        float postL = left + 0.5f * CentreLine::kBarrierThickness;
        float postR = right + 0.5f * CentreLine::kBarrierThickness;
        cp.gate = gateMesh(postL, postR, -(halfHeight - kCheckpointBelow));
        g.checkpoints.push_back(cp);
    }
}

void placePathNodes(CircuitGeometry& g) {
    const CentreLine& line = g.centre;
    float poleS, poleLat;
    gridSlotPlace(g.data, 0, poleS, poleLat);
    int count = std::max(8, int(std::lround(line.length() / kNodeSpacing)));
    float spacing = line.length() / float(count);
    float start = poleS + spacing;  // the first node lies ahead of the whole grid
    for (int k = 0; k < count; ++k) {
        float s = start + spacing * float(k);
        TrackFrame f = line.frameAt(s);
        g.pathNodes.push_back(f.position + f.right * f.racingLine + f.up * kNodeHeight);
    }
}

void placeGrid(CircuitGeometry& g) {
    for (int k = 0; k < 5; ++k) {
        float s, lat;
        gridSlotPlace(g.data, k, s, lat);
        TrackFrame f = g.centre.frameAt(s);
        g.grid.push_back({f.position + f.right * lat, lookRotation(f.tangent, f.up)});
    }
}

}  // namespace

bool CircuitBox::contains(const Vec3& world, float margin) const {
    Vec3 local = glm::inverse(rotation) * (world - centre);
    return std::abs(local.x) <= halfExtents.x + margin &&
           std::abs(local.y) <= halfExtents.y + margin &&
           std::abs(local.z) <= halfExtents.z + margin;
}

Vec2 CircuitMap::pixelOf(const Vec3& world) const {
    return {(world.x - worldMin.x) / metresPerPixel,
            (worldMin.y + extent() - world.z) / metresPerPixel};
}

Vec2 CircuitMap::uvOf(const Vec3& world) const {
    return {(world.x - worldMin.x) / extent(), (world.z - worldMin.y) / extent()};
}

Vec3 CircuitMap::worldOf(const Vec2& pixel) const {
    return {worldMin.x + pixel.x * metresPerPixel, 0,
            worldMin.y + extent() - pixel.y * metresPerPixel};
}

size_t CircuitGeometry::visualTriangleCount() const {
    size_t n = 0;
    for (const auto& c : chunks)
        for (const auto& p : c.parts) n += p.mesh->triangleCount();
    return n;
}

CircuitGeometry generateCircuitGeometry(const CircuitData& data, bool pictures) {
    CircuitGeometry g(data);
    const CentreLine& line = g.centre;

    Vec2 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (float s = 0; s < line.length(); s += 2) {
        Vec3 p = line.positionAt(s);
        lo = glm::min(lo, Vec2(p.x, p.z));
        hi = glm::max(hi, Vec2(p.x, p.z));
    }
    const float corridor = line.halfWidth() + data.runoffWidth + CentreLine::kBarrierThickness;
    Vec2 innerMin = lo - Vec2(corridor + 40), innerMax = hi + Vec2(corridor + 40);

    // About a dozen chunks, as square as the circuit allows.
    Vec2 size = innerMax - innerMin;
    int columns = std::clamp(int(std::lround(std::sqrt(12.0f * size.x / size.y))), 2, 6);
    int rows = std::clamp(int(std::lround(12.0f / float(columns))), 2, 6);
    ChunkSet chunks(innerMin, innerMax, columns, rows);

    Build b{data, line, g, chunks, trackRows(line, 4.0f, 0.06f)};
    buildRoad(b);
    buildStartArea(b);
    buildBarriers(b);
    TerrainField field(line, data.scenery);
    TerrainGrid grid = makeTerrainGrid(field, innerMin, innerMax);
    buildTerrain(b, grid);
    buildProps(b, grid);
    buildGroundCollision(b, grid);
    g.chunks = chunks.finish();

    placeCheckpoints(g);
    placePathNodes(g);
    placeGrid(g);
    g.map = drawCircuitMap(line, 512, pictures);

    g.checkpointMaterial.color = {1, 0, 0, 0.2f};
    g.checkpointMaterial.surface = SurfaceKind::Plain;
    g.checkpointMaterial.castsShadow = false;
    g.checkpointMaterial.doubleSided = true;
    return g;
}

}  // namespace lap
