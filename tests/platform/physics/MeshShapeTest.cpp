#include <gtest/gtest.h>

#include <random>

#include "PhysicsFixtures.h"
#include "platform/physics/MeshShape.h"

using namespace lap;
using lap::physics_detail::MeshShape;
using lap::test::PhysicsScene;

namespace {

// Uneven ground of small triangles, with long slivers across it and a few huge triangles
// far below (terrain), like a circuit's ground mesh.
struct Ground {
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    int add(float x, float y, float z) {
        vertices.insert(vertices.end(), {x, y, z});
        return int(vertices.size() / 3 - 1);
    }
    void tri(int a, int b, int c) { indices.insert(indices.end(), {a, b, c}); }
    Ground() {
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> bump(-0.4f, 0.4f);
        const int n = 24;
        const float step = 2.5f;
        std::vector<int> id((n + 1) * (n + 1));
        for (int i = 0; i <= n; ++i)
            for (int j = 0; j <= n; ++j)
                id[size_t(i * (n + 1) + j)] = add(i * step, bump(rng), j * step);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                int a = id[size_t(i * (n + 1) + j)], b = id[size_t((i + 1) * (n + 1) + j)],
                    c = id[size_t((i + 1) * (n + 1) + j + 1)], d = id[size_t(i * (n + 1) + j + 1)];
                tri(a, c, b);
                tri(a, d, c);
            }
        for (int k = 0; k < 6; ++k)  // diagonal slivers above the ground (a bridge's edge)
            tri(add(0, 1.3f, k * 9.0f), add(60, 1.35f, k * 9.0f + 40),
                add(60, 1.3f, k * 9.0f + 40.5f));
        tri(add(-500, -3, -500), add(500, -3, -500), add(0, -3, 800));  // terrain far below
        tri(add(0, 1, 0), add(0, 1, 0), add(10, 1, 10));                // degenerate
    }
    Vec3 v(int i) const {
        return {vertices[3 * size_t(i)], vertices[3 * size_t(i) + 1], vertices[3 * size_t(i) + 2]};
    }
};

struct Collect : btTriangleCallback {
    std::vector<int> seen;
    void processTriangle(btVector3*, int, int index) override { seen.push_back(index); }
};

// Whether a triangle's footprint on the ground plane meets the rectangle [x0, x1] x [z0, z1].
bool footprintMeets(const Vec3& a, const Vec3& b, const Vec3& c, float x0, float z0, float x1,
                    float z1) {
    const Vec2 p[3] = {{a.x, a.z}, {b.x, b.z}, {c.x, c.z}};
    if (std::max({p[0].x, p[1].x, p[2].x}) < x0 || std::min({p[0].x, p[1].x, p[2].x}) > x1 ||
        std::max({p[0].y, p[1].y, p[2].y}) < z0 || std::min({p[0].y, p[1].y, p[2].y}) > z1)
        return false;
    const Vec2 corners[4] = {{x0, z0}, {x1, z0}, {x0, z1}, {x1, z1}};
    for (int e = 0; e < 3; ++e) {
        Vec2 u = p[e], v = p[(e + 1) % 3], w = p[(e + 2) % 3];
        Vec2 n(v.y - u.y, u.x - v.x);
        float side = glm::dot(w - u, n);
        if (std::abs(side) < 1e-9f) return true;  // degenerate: no edge to separate by
        bool allOut = true;
        for (const Vec2& q : corners)
            if (glm::dot(q - u, n) * side >= 0) allOut = false;
        if (allOut) return false;
    }
    return true;
}

}  // namespace

// The grid must hand out the triangles a query box meets, each once and none whose box
// misses it, and turn a convex away only when no such triangle's plane is within reach:
// the contact test skipped on its word would have found nothing.
TEST(MeshShape, FindsTheTrianglesABoxMeetsAndTurnsAwayOnlyFarBoxes) {
    Ground g;
    MeshShape mesh(g.vertices, g.indices);
    const int tris = int(g.indices.size() / 3);
    ASSERT_EQ(mesh.triangleCount(), tris);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> px(-10, 70), py(-4, 3), ang(0, 6.283f), size(0.2f, 3);
    const float reach = 0.05f;
    int touching = 0, away = 0;
    std::uniform_real_distribution<float> along(0.05f, 0.95f), gap(0.0f, 0.04f);
    for (int q = 0; q < 4000; ++q) {
        btVector3 half(size(rng), 0.5f * size(rng), size(rng));
        btTransform xf(btQuaternion(btVector3(0.3f, 1, 0.2f).normalized(), ang(rng)),
                       btVector3(px(rng), py(rng), px(rng)));
        if (q % 4 == 3) {
            // A small upright box just off a sliver's long edge: its box misses the sliver
            // by less than the reach.
            half = btVector3(0.2f, 0.1f, 0.2f);
            int k = int(q / 4) % 6;
            Vec3 a(0, 1.3f, k * 9.0f), b(60, 1.35f, k * 9.0f + 40);
            Vec3 p = a + (b - a) * along(rng);
            Vec2 out = glm::normalize(Vec2(b.z - a.z, a.x - b.x)) * (q % 8 == 3 ? 1.0f : -1.0f);
            float r =
                0.2f * (std::abs(out.x) + std::abs(out.y));  // the box reaches this far along `out`
            xf = btTransform(
                btQuaternion::getIdentity(),
                btVector3(p.x + out.x * (r + gap(rng)), p.y, p.z + out.y * (r + gap(rng))));
        }
        btBoxShape box(half);
        btVector3 mn, mx;
        box.getAabb(xf, mn, mx);

        std::vector<int> boxOverlap, meets;
        bool near = false;
        btVector3 hw = box.getHalfExtentsWithMargin();
        for (int t = 0; t < tris; ++t) {
            Vec3 a = g.v(g.indices[3 * size_t(t)]), b = g.v(g.indices[3 * size_t(t) + 1]),
                 c = g.v(g.indices[3 * size_t(t) + 2]);
            Vec3 tmn = glm::min(a, glm::min(b, c)), tmx = glm::max(a, glm::max(b, c));
            if (tmn.x > mx.x() || tmx.x < mn.x() || tmn.y > mx.y() || tmx.y < mn.y() ||
                tmn.z > mx.z() || tmx.z < mn.z())
                continue;
            boxOverlap.push_back(t);
            if (footprintMeets(a, b, c, mn.x(), mn.z(), mx.x(), mx.z())) meets.push_back(t);
            if (!footprintMeets(a, b, c, mn.x() - reach, mn.z() - reach, mx.x() + reach,
                                mx.z() + reach))
                continue;
            Vec3 n = glm::cross(b - a, c - a);
            if (glm::length(n) < 1e-6f) {
                near = true;
                continue;
            }
            n = glm::normalize(n);
            // Distance range of the box's corners from the triangle's plane.
            double lo = 1e30, hi = -1e30;
            for (int k = 0; k < 8; ++k) {
                btVector3 corner((k & 1) ? hw.x() : -hw.x(), (k & 2) ? hw.y() : -hw.y(),
                                 (k & 4) ? hw.z() : -hw.z());
                btVector3 w = xf(corner);
                double d = double(n.x) * (w.x() - a.x) + double(n.y) * (w.y() - a.y) +
                           double(n.z) * (w.z() - a.z);
                lo = std::min(lo, d);
                hi = std::max(hi, d);
            }
            if (!(lo > reach - 1e-4 || hi < -reach + 1e-4)) near = true;
        }
        Collect found;
        mesh.processAllTriangles(&found, mn, mx);
        std::sort(found.seen.begin(), found.seen.end());
        EXPECT_EQ(std::adjacent_find(found.seen.begin(), found.seen.end()), found.seen.end())
            << "query " << q;
        EXPECT_TRUE(std::includes(boxOverlap.begin(), boxOverlap.end(), found.seen.begin(),
                                  found.seen.end()))
            << "query " << q;
        ASSERT_TRUE(std::includes(found.seen.begin(), found.seen.end(), meets.begin(), meets.end()))
            << "query " << q;
        bool may = mesh.mayTouch(box, xf, mn, mx, reach);
        if (near) {
            ASSERT_TRUE(may) << "query " << q;
        }
        (may ? touching : away)++;
    }
    EXPECT_GT(touching, 300);  // both answers were really asked for
    EXPECT_GT(away, 300);
}

TEST(MeshShape, BoxesRestOnAMeshFloorSlideToAStopAndFallOffItsEdge) {
    PhysicsScene s;
    auto mesh = std::make_shared<Mesh>();
    mesh->positions = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
    mesh->indices = {0, 2, 1, 0, 3, 2};
    s.object("Floor").addComponent<MeshCollider>().mesh = mesh;
    SceneObject& resting = s.boxBody("Resting", Vec3(-5, 2, -5));
    SceneObject& sliding = s.boxBody("Sliding", Vec3(0, 0.5f, 0));
    sliding.getComponent<RigidBody>()->setVelocity(Vec3(4, 0, 0));
    SceneObject& falling = s.boxBody("Falling", Vec3(9, 0.5f, 5));
    falling.getComponent<RigidBody>()->setVelocity(Vec3(6, 0, 0));
    s.seconds(3);
    EXPECT_NEAR(resting.transform().position().y, 0.5f, 0.03f);
    EXPECT_LT(glm::length(resting.getComponent<RigidBody>()->velocity()), 0.05f);
    // Friction 0.6 x 0.6 stops 4 m/s in about 1.1 s, a little over 2 m on.
    EXPECT_NEAR(sliding.transform().position().y, 0.5f, 0.03f);
    EXPECT_LT(glm::length(sliding.getComponent<RigidBody>()->velocity()), 0.05f);
    EXPECT_GT(sliding.transform().position().x, 1.5f);
    EXPECT_LT(sliding.transform().position().x, 3.5f);
    EXPECT_LT(falling.transform().position().y, -5.0f);
}

// A body of two boxes (a hull and a cabin, like a car) rests on a mesh floor; thrown high
// above the mesh's own box it loses its parts' contact tests, and it lands again.
TEST(MeshShape, ATwoBoxBodyRestsOnAMeshAndLandsAgainAfterAJumpAboveIt) {
    PhysicsScene s;
    auto mesh = std::make_shared<Mesh>();
    mesh->positions = {{-30, 0, -30}, {30, 0, -30}, {30, 0, 30}, {-30, 0, 30}};
    mesh->indices = {0, 2, 1, 0, 3, 2};
    s.object("Floor").addComponent<MeshCollider>().mesh = mesh;
    SceneObject& car = s.object("Car", Vec3(0, 1, 0));
    auto& hull = car.addComponent<BoxCollider>();
    hull.size = Vec3(1.8f, 0.5f, 4.0f);
    auto& cabin = car.addComponent<BoxCollider>();
    cabin.size = Vec3(1.4f, 0.5f, 2.0f);
    cabin.center = Vec3(0, 0.5f, -0.3f);
    auto& rb = car.addComponent<RigidBody>();
    rb.mass = 1200;
    s.seconds(2);
    EXPECT_NEAR(car.transform().position().y, 0.25f, 0.03f) << "the hull's underside on the floor";
    EXPECT_LT(glm::length(rb.velocity()), 0.05f);
    rb.setVelocity(Vec3(0, 15, 0));
    s.seconds(1);
    EXPECT_GT(car.transform().position().y, 5.0f);
    s.seconds(3);
    EXPECT_NEAR(car.transform().position().y, 0.25f, 0.03f);
    EXPECT_LT(glm::length(rb.velocity()), 0.05f);
}
