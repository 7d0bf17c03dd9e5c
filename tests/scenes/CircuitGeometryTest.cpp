/*
 * Checks everything generated from a circuit's data: drawn meshes, collision ground, barriers,
 * checkpoints, starting grid, path nodes and map picture. Both circuits are built once and shared
 * read-only by the tests, each of which runs once per circuit. Most checks take a generated
 * position back to the centre line, as a distance along the track and a lateral offset, and
 * compare it with the designed surface or barrier offset there. One test drives a simple simulated
 * car along the path nodes, and the last generates the circuit again to compare the results.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "scenes/circuit/CircuitGeometry.h"

using namespace lap;

namespace {

// Both circuits, generated once for the whole suite.
class CircuitGeometryTest : public testing::TestWithParam<int> {
public:
    // Runs once before the suite's first test. The numbers built here must include each one the
    // suite is instantiated with, because g() looks its parameter up with at(), which throws for a
    // missing key.
    static void SetUpTestSuite() {
        for (int n : {2, 3})
            built()[n] = std::make_unique<CircuitGeometry>(generateCircuitGeometry(loadCircuit(n)));
    }
    // Frees the geometry when the suite ends instead of leaving it to the destruction of statics
    // at exit.
    static void TearDownTestSuite() { built().clear(); }

protected:
    const CircuitGeometry& g() const { return *built().at(GetParam()); }
    const CentreLine& line() const { return g().centre; }

private:
    // A static inside a function is created on first use, so it needs no definition outside the
    // class and doesn't depend on initialisation order.
    static std::map<int, std::unique_ptr<CircuitGeometry>>& built() {
        static std::map<int, std::unique_ptr<CircuitGeometry>> m;
        return m;
    }
};

// Every problem a mesh can have that a renderer or the physics would trip over.
void expectWellFormed(const Mesh& m, bool needsNormals) {
    // A failed ASSERT leaves only this helper, so the calling test goes on to the next mesh; the
    // trace tells which one failed.
    SCOPED_TRACE(m.name);
    ASSERT_FALSE(m.indices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    if (needsNormals) {
        ASSERT_EQ(m.normals.size(), m.positions.size());
    }
    // Texture coordinates and colours are optional, but when present there must be one per vertex.
    if (!m.uvs.empty()) {
        ASSERT_EQ(m.uvs.size(), m.positions.size());
    }
    if (!m.colors.empty()) {
        ASSERT_EQ(m.colors.size(), m.positions.size());
    }
    for (const Vec3& n : m.normals) ASSERT_NEAR(glm::length(n), 1.0f, 1e-3f);
    for (const Vec3& p : m.positions)
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
        // Has to come before the positions are read: an index out of range would read past the end
        // of the array.
        ASSERT_LT(std::max({a, b, c}), m.positions.size());
        // As the renderer draws them (Mesh.h): this cross product points out of the face.
        Vec3 face = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
        // The cross product's length is twice the triangle's area, so this refuses slivers as well
        // as repeated corners.
        ASSERT_GT(glm::length(face), 1e-6f) << "degenerate triangle " << i / 3;
        if (needsNormals) {
            // The side it is seen from is the side its normals shade.
            Vec3 n = m.normals[a] + m.normals[b] + m.normals[c];
            // Only the sign matters, so the summed normals needn't be averaged or normalised.
            ASSERT_GT(glm::dot(face, n), 0.0f)
                << "triangle " << i / 3 << " winds against its normals";
        }
    }
}

// Height of the ground mesh straight below/above a point, if a triangle covers it.
bool groundHeight(const Mesh& m, float x, float z, float& h) {
    // Looks at each triangle in plan (x and z) and finds the point's barycentric weights u, v and
    // w, which sum to 1 and are all non-negative inside. With a, b, c at (0, 0), (2, 0), (0, 2)
    // and the point at (0.5, 0.5), d is 4 and the weights are 0.5, 0.25 and 0.25; corner heights
    // 2, 4 and 0 then give 2. When nothing covers the point, h is left unset.
    bool found = false;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        const Vec3 &a = m.positions[m.indices[i]], &b = m.positions[m.indices[i + 1]],
                   &c = m.positions[m.indices[i + 2]];
        float d = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
        // d is twice the signed area in plan. It vanishes for a vertical triangle, which has no
        // single height at a point and would cause a division by zero.
        if (std::abs(d) < 1e-9f) continue;
        float u = ((b.z - c.z) * (x - c.x) + (c.x - b.x) * (z - c.z)) / d;
        float v = ((c.z - a.z) * (x - c.x) + (a.x - c.x) * (z - c.z)) / d;
        float w = 1 - u - v;
        // The small tolerance keeps a point on a shared edge from being missed by both triangles
        // through rounding.
        if (u < -1e-4f || v < -1e-4f || w < -1e-4f) continue;
        float y = u * a.y + v * b.y + w * c.y;
        // Where surfaces overlap the highest counts, since that is the one a wheel would rest on.
        if (!found || y > h) h = y;
        found = true;
    }
    return found;
}

}  // namespace

TEST_P(CircuitGeometryTest, EveryMeshIsWellFormed) {
    for (const VisualChunk& c : g().chunks) {
        for (const VisualPart& p : c.parts) {
            expectWellFormed(*p.mesh, true);
            // Chunk bounds hold their meshes, so culling by bounds never hides what shows.
            for (const Vec3& v : p.mesh->positions) {
                // The comparisons include equality because the outermost vertices may lie exactly
                // on the bounds.
                ASSERT_TRUE(glm::all(glm::greaterThanEqual(v, c.boundsMin)) &&
                            glm::all(glm::lessThanEqual(v, c.boundsMax)));
            }
        }
    }
    for (const CheckpointVolume& cp : g().checkpoints) expectWellFormed(*cp.gate, true);
    // The collision mesh isn't shaded, so normals are not demanded and its winding isn't compared
    // with them.
    expectWellFormed(*g().groundCollision, false);
}

TEST_P(CircuitGeometryTest, FitsTheDrawingBudgetInChunks) {
    EXPECT_LE(g().visualTriangleCount(), 25000u);
    // The chunk named "Far" is left out, so the limits below apply to the other chunks only.
    size_t spatial = std::count_if(g().chunks.begin(), g().chunks.end(),
                                   [](const VisualChunk& c) { return c.name != "Far"; });
    EXPECT_GE(spatial, 8u);
    EXPECT_LE(spatial, 16u);
    size_t ground = g().groundCollision->triangleCount();
    EXPECT_GE(ground, 2000u);
    EXPECT_LE(ground, 20000u);
    // The physics' ground must also stay lighter than what is drawn, whatever the fixed limits
    // allow.
    EXPECT_LT(ground, g().visualTriangleCount());
}

TEST_P(CircuitGeometryTest, RoadHasItsWidthAndFollowsTheCentreLine) {
    const float hw = line().halfWidth();
    size_t checked = 0;
    for (const VisualChunk& c : g().chunks) {
        for (const VisualPart& p : c.parts) {
            if (p.name != "Asphalt") continue;
            for (const Vec3& v : p.mesh->positions) {
                TrackPoint tp = line().nearest(v);
                // Banking tilts the road, so seen from above it is narrower: a half width of 5 m
                // banked by 6 degrees measures 5 * cos 6 = 4.97 m. Every asphalt vertex has to lie
                // on one of the two edges; a vertex in the middle of the road would fail here.
                ASSERT_NEAR(std::abs(tp.lateral),
                            hw * std::cos(line().frameAt(tp.s).bank * kDegToRad), 0.05f);
                // On the road surface plane at that point.
                ASSERT_NEAR(v.y, line().surfacePoint(tp.s, tp.lateral).y, 0.05f);
                ++checked;
            }
        }
    }
    // Guards against an empty pass: if no part were called "Asphalt", the loops above would check
    // nothing.
    EXPECT_GT(checked, 400u);
}

TEST_P(CircuitGeometryTest, GroundCollisionCoversRoadAndRunoffWhereTheyAreDrawn) {
    const Mesh& m = *g().groundCollision;
    // The drawn road and run-off, to compare the physics' ground with.
    Mesh drawn;
    for (const VisualChunk& c : g().chunks)
        for (const VisualPart& p : c.parts)
            if (p.name == "Asphalt" || p.name == "Grass" || p.name == "Gravel") {
                // Each part's indices start from 0, so they are shifted by the number of vertices
                // merged so far. This must be read before the part's own vertices are added.
                uint32_t base = uint32_t(drawn.positions.size());
                drawn.positions.insert(drawn.positions.end(), p.mesh->positions.begin(),
                                       p.mesh->positions.end());
                for (uint32_t i : p.mesh->indices) drawn.indices.push_back(base + i);
            }
    // The collision mesh holds the terrain too: where it is higher than the drawn run-off,
    // the ground would poke through the grass.
    for (float s = 0.7f; s < line().length(); s += 3.1f) {
        // Fractions of the way from the centre line to the barrier, negative to the left. They
        // stop at 0.98 to stay clear of the barrier's foot.
        for (float f : {-0.98f, -0.8f, -0.6f, -0.2f, 0.0f, 0.3f, 0.7f, 0.9f, 0.98f}) {
            Side side = f < 0 ? Side::Left : Side::Right;
            // The offset to the barrier is positive on both sides, so the sign of f picks the
            // side: -0.8 of a 10 m offset gives -8.
            float lateral = f * line().barrierOffsetAt(s, side);
            Vec3 p = line().surfacePoint(s, lateral);
            float h, seen;
            ASSERT_TRUE(groundHeight(m, p.x, p.z, h)) << s << " " << lateral;
            ASSERT_TRUE(groundHeight(drawn, p.x, p.z, seen)) << s << " " << lateral;
            // Wheels roll on what is drawn, and that follows the designed surface.
            EXPECT_NEAR(h, seen, 0.01f) << s << " " << lateral;
            // The inner samples (-0.2, 0 and 0.3) must match the design within 3 cm; those further
            // out may differ by up to 20 cm.
            EXPECT_NEAR(h, p.y, std::abs(f) < 0.5f ? 0.03f : 0.2f) << s << " " << lateral;
        }
    }
}

TEST_P(CircuitGeometryTest, BarriersLeaveNoGapAndStayOffTheRunoff) {
    const auto& boxes = g().barriers;
    const float T = CentreLine::kBarrierThickness;
    // One box containing the point is enough, so neighbouring boxes may overlap but may not leave
    // a gap between them.
    auto covered = [&](const Vec3& p) {
        return std::any_of(boxes.begin(), boxes.end(),
                           [&](const CircuitBox& b) { return b.contains(p); });
    };
    for (float s = 0; s < line().length(); s += 0.25f) {
        for (Side side : {Side::Left, Side::Right}) {
            float sign = side == Side::Left ? -1.0f : 1.0f;
            float inner = line().barrierOffsetAt(s, side);
            // Halfway through the barrier's thickness, where a gap between two boxes would show.
            Vec3 ground = line().surfacePoint(s, sign * (inner + 0.5f * T));
            for (float up : {0.1f, 0.6f, 1.1f})
                ASSERT_TRUE(covered(ground + Vec3(0, up, 0)))
                    << "gap at " << s << " m, height " << up;
            // A car on the run-off, a hand's width from the barrier, is clear of every box.
            Vec3 runoff = line().surfacePoint(s, sign * (inner - 0.15f)) + Vec3(0, 0.5f, 0);
            ASSERT_FALSE(covered(runoff)) << "barrier reaches onto the run-off at " << s << " m";
        }
    }
}

TEST_P(CircuitGeometryTest, CheckpointsRunInOrderToTheFinishLine) {
    const auto& cps = g().checkpoints;
    ASSERT_EQ(int(cps.size()), g().data.checkpoints);
    const float L = line().length();
    float prev = 0;
    // The last checkpoint is left out because its distance wraps to 0, which would break the
    // rising order.
    for (size_t i = 0; i + 1 < cps.size(); ++i) {
        EXPECT_GT(cps[i].s, prev);
        // Even spacing, give or take 1 m: on a 720 m lap with 8 checkpoints they stand near 90,
        // 180 and so on up to 630, and the eighth is the finish line.
        EXPECT_NEAR(cps[i].s - prev, L / float(cps.size()), 1.0f);
        prev = cps[i].s;
    }
    // The last one is the finish line, where the lap starts.
    EXPECT_FLOAT_EQ(cps.back().s, 0);
    EXPECT_LT(glm::length(cps.back().surface - line().positionAt(0)), 1e-3f);
    for (const CheckpointVolume& cp : cps) {
        // Facing along the track and spanning road and run-off on both sides, 4 m up.
        Vec3 fwd = cp.pose.rotation * kForward;
        Vec3 dir = line().directionAt(cp.s);
        // The direction is flattened first because the gates stand upright on a slope too. A dot
        // product of 0.999 allows about 2.6 degrees of error.
        EXPECT_GT(glm::dot(fwd, glm::normalize(Vec3(dir.x, 0, dir.z))), 0.999f);
        // The volume has one half width for both sides, so it must reach the further of the two
        // barriers.
        EXPECT_GE(cp.halfExtents.x, line().barrierOffsetAt(cp.s, Side::Left));
        EXPECT_GE(cp.halfExtents.x, line().barrierOffsetAt(cp.s, Side::Right));
        CircuitBox box{cp.pose.position, cp.pose.rotation, cp.halfExtents};
        EXPECT_TRUE(box.contains(cp.surface + Vec3(0, 0.3f, 0)));
        EXPECT_TRUE(box.contains(cp.surface + Vec3(0, 3.9f, 0)));
        // At 18 m/s a car moves 0.36 m in a 0.02 s step. A volume at least 0.72 m deep can't be
        // jumped over between two steps.
        EXPECT_GE(cp.halfExtents.z * 2, 18.0f * 0.02f * 2);  // two physics steps at top speed
    }
}

TEST_P(CircuitGeometryTest, GridStandsBetweenTheFinishLineAndTheFirstCheckpoint) {
    const auto& grid = g().grid;
    ASSERT_EQ(grid.size(), 5u);
    // The first checkpoint after the line, not the finish line itself, which is the last in the
    // list.
    float firstCheckpoint = g().checkpoints.front().s;
    for (size_t k = 0; k < grid.size(); ++k) {
        TrackPoint tp = line().nearest(grid[k].position);
        EXPECT_GT(tp.s, 4.0f) << k;  // the whole car is past the line
        EXPECT_LT(tp.s, firstCheckpoint - 4.0f) << k;
        // Leaves a metre between the car's middle and the edge of the road.
        EXPECT_LT(std::abs(tp.lateral), line().halfWidth() - 1.0f) << k;
        EXPECT_NEAR(grid[k].position.y, line().surfacePoint(tp.s, tp.lateral).y, 0.02f);
        EXPECT_GT(glm::dot(grid[k].rotation * kForward, line().directionAt(tp.s)), 0.999f);
        for (size_t j = 0; j < k; ++j)
            EXPECT_GT(glm::length(grid[k].position - grid[j].position), 5.5f);
        if (k > 0) {
            // Higher slots stand further back, so their distance past the finish line shrinks.
            EXPECT_LT(tp.s, line().nearest(grid[k - 1].position).s);  // slot 0 is the pole
        }
    }
    // Two abreast: consecutive slots on opposite sides.
    for (size_t k = 1; k < grid.size(); ++k)
        EXPECT_LT(
            line().nearest(grid[k].position).lateral * line().nearest(grid[k - 1].position).lateral,
            0);
    // Exact equality is right here: the player's start must be the very slot the data names, not a
    // pose computed anew.
    EXPECT_EQ(g().playerStart().position, grid[size_t(g().data.grid.playerSlot)].position);
}

TEST_P(CircuitGeometryTest, PathNodesLoopEvenlyAlongTheRoadFromPastTheGrid) {
    const auto& nodes = g().pathNodes;
    ASSERT_GT(nodes.size(), 50u);
    for (size_t i = 0; i < nodes.size(); ++i) {
        // The modulo joins the last node to the first, so the closing gap must meet the same
        // limits as the others.
        float d = glm::length(nodes[(i + 1) % nodes.size()] - nodes[i]);
        EXPECT_GE(d, 8.0f) << i;
        EXPECT_LE(d, 12.0f) << i;
        TrackPoint tp = line().nearest(nodes[i]);
        EXPECT_LT(std::abs(tp.lateral), line().halfWidth() - 1.0f) << i;
    }
    float pole = line().nearest(g().grid[0].position).s;
    float first = line().nearest(nodes[0]).s;
    // The first node lies ahead of the front car, by less than 12 m, so no car on the grid has to
    // turn back for it.
    EXPECT_GT(first, pole);
    EXPECT_LT(first, pole + 12);
}

// A driver that does what the opponents do: steer toward the current node by its lateral
// share of the distance, 45 degrees at most, and move on once within reach. The car's
// turn is limited by its grip; it drives at a steady speed.
TEST_P(CircuitGeometryTest, OpponentsFollowingTheNodesStayOnTheCircuit) {
    const auto& nodes = g().pathNodes;
    // Run with a short and a long reach: the longer one switches nodes sooner and so cuts corners
    // more.
    for (float reach : {4.5f, 8.0f}) {
        SCOPED_TRACE(reach);
        CircuitPose start = g().opponentStart(1);
        Vec3 pos = start.position;
        Vec3 fwd = start.rotation * kForward;
        // The heading is measured from +z towards +x, which is why forward is (sin, cos) and right
        // is (cos, -sin) below.
        float heading = std::atan2(fwd.x, fwd.z);
        const float speed = 12, dt = 0.02f, wheelbase = 2.6f, grip = 9.5f;
        size_t current = 0, passed = 0;
        std::vector<float> closest(nodes.size(), 1e9f);
        // Enough steps for 1.3 laps at a steady speed. Each covers 12 * 0.02 = 0.24 m, so a 720 m
        // lap takes about 3900 steps.
        for (int step = 0; step < int(1.3f * line().length() / speed / dt); ++step) {
            Vec3 to = nodes[current] - pos;
            Vec3 right(std::cos(heading), 0, -std::sin(heading));
            // A node 10 m away and 2 m to the right has a lateral share of 0.2, which steers 9
            // degrees right.
            float steer = 45 * kDegToRad * glm::dot(to, right) / glm::length(to);
            // The bicycle model's turning rate, speed * tan(steer) / wheelbase, limited so that
            // speed times rate stays within the grip. Steering 9 degrees gives 0.73 rad/s, just
            // under the limit of 9.5 / 12 = 0.79; larger angles are cut, so the car can't turn
            // tighter than a radius of about 15 m.
            float yaw =
                std::clamp(speed * std::tan(steer) / wheelbase, -grip / speed, grip / speed);
            heading += yaw * dt;
            pos += Vec3(std::sin(heading), 0, std::cos(heading)) * (speed * dt);
            // Follows the road's height, so that slopes don't add to the distances measured to the
            // nodes.
            pos.y =
                line().surfacePoint(line().nearest(pos).s, line().nearest(pos).lateral).y + 0.5f;
            // Tracks all nodes, not just the current one, because the car may come closest to a
            // node after it has moved on to the next.
            for (size_t i = 0; i < nodes.size(); ++i)
                closest[i] = std::min(closest[i], glm::length(nodes[i] - pos));
            if (glm::length(nodes[current] - pos) < reach) {
                current = (current + 1) % nodes.size();
                ++passed;
            }
            TrackPoint tp = line().nearest(pos);
            Side side = tp.lateral > 0 ? Side::Right : Side::Left;
            // The car's half width from the barrier at most.
            ASSERT_LT(std::abs(tp.lateral), line().barrierOffsetAt(tp.s, side) - 0.9f)
                << "left the road at " << tp.s;
        }
        // At least one full round of nodes, so the car can't pass by circling a node it never
        // reaches.
        EXPECT_GE(passed, nodes.size());
        float worst = *std::max_element(closest.begin(), closest.end());
        // A longer reach lets the car turn away earlier, so it may miss a node by more.
        EXPECT_LT(worst, reach < 5 ? 2.5f : 4.5f);
    }
}

TEST_P(CircuitGeometryTest, MapPictureShowsTheRoadWithTheStartLine) {
    const CircuitMap& map = g().map;
    ASSERT_TRUE(map.picture);
    const Texture& t = *map.picture;
    ASSERT_EQ(t.width, map.size);
    ASSERT_EQ(t.height, map.size);
    ASSERT_EQ(t.rgba.size(), size_t(t.width * t.height * 4));
    // Reads the fourth byte of the RGBA pixel. Coordinates are clamped, so a position outside the
    // picture reads its edge.
    auto alpha = [&](Vec2 px) {
        int x = std::clamp(int(px.x), 0, t.width - 1), y = std::clamp(int(px.y), 0, t.height - 1);
        return t.rgba[size_t((y * t.width + x) * 4 + 3)];
    };
    EXPECT_EQ(alpha({0, 0}), 0);  // transparent around the circuit
    for (float s = 0; s < line().length(); s += 5) {
        Vec3 p = line().positionAt(s);
        Vec2 px = map.pixelOf(p);
        ASSERT_GT(px.x, 0);
        ASSERT_LT(px.x, float(map.size));
        ASSERT_GT(px.y, 0);
        ASSERT_LT(px.y, float(map.size));
        EXPECT_EQ(alpha(px), 255) << s;
        // The two conversions must undo each other; the height is lost, so only x and z can be
        // compared.
        Vec3 back = map.worldOf(px);
        EXPECT_NEAR(back.x, p.x, 1e-3f);
        EXPECT_NEAR(back.z, p.z, 1e-3f);
        Vec2 uv = map.uvOf(p);
        EXPECT_NEAR(uv.x, px.x / float(map.size), 1e-5f);
        // Pixel rows count down from the top while v counts up from the bottom: a quarter of the
        // way down gives v = 0.75.
        EXPECT_NEAR(uv.y, 1 - px.y / float(map.size), 1e-5f);  // v grows northwards
    }
    // The start line is chequered: both dark and light squares where it crosses the road.
    Vec2 c = map.pixelOf(line().positionAt(0));
    int dark = 0, light = 0;
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            int x = int(c.x) + dx, y = int(c.y) + dy;
            const unsigned char* px = &t.rgba[size_t((y * t.width + x) * 4)];
            // Pixels that aren't fully opaque are skipped, so a blended edge isn't taken for a
            // square.
            if (px[3] < 255) continue;
            // Each comparison adds 0 or 1. The red channel alone is tested, and the range from 60
            // to 240 counts as neither.
            dark += px[0] < 60;
            light += px[0] > 240;
        }
    EXPECT_GT(dark, 0);
    EXPECT_GT(light, 0);
}

TEST_P(CircuitGeometryTest, GenerationIsRepeatable) {
    // Built from the data kept in the geometry itself, so both runs have the same input.
    CircuitGeometry again = generateCircuitGeometry(g().data);
    ASSERT_EQ(again.chunks.size(), g().chunks.size());
    for (size_t c = 0; c < again.chunks.size(); ++c) {
        ASSERT_EQ(again.chunks[c].parts.size(), g().chunks[c].parts.size());
        for (size_t p = 0; p < again.chunks[c].parts.size(); ++p) {
            // Compared exactly, without a tolerance: the same input must give the same bits.
            EXPECT_EQ(again.chunks[c].parts[p].mesh->positions,
                      g().chunks[c].parts[p].mesh->positions);
            EXPECT_EQ(again.chunks[c].parts[p].mesh->indices, g().chunks[c].parts[p].mesh->indices);
        }
    }
    EXPECT_EQ(again.pathNodes, g().pathNodes);
    EXPECT_EQ(again.map.picture->rgba, g().map.picture->rgba);
}

// These numbers must also be in SetUpTestSuite's list, or g() has nothing to return.
INSTANTIATE_TEST_SUITE_P(Circuits, CircuitGeometryTest, testing::Values(2, 3),
                         [](const testing::TestParamInfo<int>& i) {
                             return i.param == 2 ? "Race_01" : "Race_02";
                         });
