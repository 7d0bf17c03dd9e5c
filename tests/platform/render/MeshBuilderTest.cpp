/*
 * Builds meshes and checks on the finished triangles that winding and stored normals agree about
 * which side is out. Solids and the mirrored copy go through one shared check that needs only a
 * point inside the shape; grids, facing helpers and flat normals are compared with known
 * directions.
 */
#include <gtest/gtest.h>

#include <functional>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/MeshBuilder.h"

using namespace lap;

namespace {

// Every triangle of a convex solid must face away from its centre (in the engine's
// winding), with its stored normals along that face direction.
void expectFacesOutward(const Mesh& m, const Vec3& centre, const char* what) {
    // A failed ASSERT leaves only this helper, so the caller's loop still goes on to its next
    // shape.
    ASSERT_EQ(m.indices.size() % 3, 0u) << what;
    ASSERT_GT(m.indices.size(), 0u) << what;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        const Vec3& a = m.positions[m.indices[i]];
        const Vec3& b = m.positions[m.indices[i + 1]];
        const Vec3& c = m.positions[m.indices[i + 2]];
        Vec3 n = outwardNormal(a, b, c);
        Vec3 mid = (a + b + c) / 3.0f;
        // From a point inside a convex solid, the way to a face's middle runs outwards; a concave
        // shape could fail this with correct faces.
        ASSERT_GT(glm::dot(n, mid - centre), 0.0f)
            << what << ": triangle " << i / 3 << " faces inwards";
        // The limit leaves room for smoothed normals: between unit vectors, 0.5 allows a tilt of
        // almost 60 degrees.
        for (int k = 0; k < 3; ++k)
            ASSERT_GT(glm::dot(m.normals[m.indices[i + k]], n), 0.5f)
                << what << ": normal disagrees with the face";
    }
}

}  // namespace

TEST(MeshBuilder, SolidsFaceOutwards) {
    struct Case {
        const char* what;
        std::function<void(MeshBuilder&)> build;
        Vec3 centre;
    };
    const Case cases[] = {
        {"box",
         [](MeshBuilder& b) {
             b.box({1, 2, 3}, {2, 1, 4});
         },
         {1, 2, 3}},
        {"turned box",
         [](MeshBuilder& b) {
             b.box({0, 0, 0}, {2, 1, 4}, fromEuler({20, 35, 10}));
         },
         {0, 0, 0}},
        {"car side profile",
         [](MeshBuilder& b) {
             b.sideProfile({{-2, 0.3f}, {2, 0.3f}, {2.1f, 0.6f}, {0.7f, 0.9f}, {-1.6f, 0.9f}}, 0.9f,
                           0.8f);
         },
         {0, 0.6f, 0}},
        {"profile listed clockwise",
         [](MeshBuilder& b) {
             // Points are (z, y) pairs, here running round the outline in the opposite sense to
             // the car's, so the builder must find the outside itself.
             b.sideProfile({{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 0.5f, 0.5f);
         },
         {0, 0.5f, 0.5f}},
        {"wheel",
         [](MeshBuilder& b) {
             b.cylinderX({0, 0.3f, 0}, 0.3f, 0.2f, 12);
         },
         {0, 0.3f, 0}},
        {"tree top",
         [](MeshBuilder& b) {
             // The inside point is the cone's centroid, a quarter of the way up: 3.0 / 4 = 0.75.
             b.coneY({0, 0, 0}, 1.0f, 0.0f, 3.0f, 7);
         },
         {0, 0.75f, 0}},
        {"post",
         [](MeshBuilder& b) {
             b.coneY({0, 0, 0}, 0.3f, 0.2f, 2.0f, 6);
         },
         {0, 1.0f, 0}},
    };
    for (const Case& c : cases) {
        MeshBuilder b;
        c.build(b);
        expectFacesOutward(b.mesh(), c.centre, c.what);
    }
}

TEST(MeshBuilder, GroundGridFacesUpAndFacingHelpersTurnToTheGivenSide) {
    MeshBuilder g;
    g.grid(Vec3(0), 10, 10, 3, 2);
    EXPECT_EQ(g.triangleCount(), 12u);
    const Mesh& m = g.mesh();
    for (size_t i = 0; i < m.indices.size(); i += 3)
        EXPECT_GT(outwardNormal(m.positions[m.indices[i]], m.positions[m.indices[i + 1]],
                                m.positions[m.indices[i + 2]])
                      .y,
                  0.99f);

    // The corners keep their order for both sides, so one pass succeeds only if the helpers
    // reverse the winding.
    for (Vec3 side : {kUp, -kUp}) {
        MeshBuilder q;
        q.quadFacing({0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, side);
        q.triangleFacing({0, 0, 0}, {1, 0, 0}, {1, 0, 1}, side);
        const Mesh& qm = q.mesh();
        for (size_t i = 0; i < qm.indices.size(); i += 3)
            EXPECT_GT(
                glm::dot(outwardNormal(qm.positions[qm.indices[i]], qm.positions[qm.indices[i + 1]],
                                       qm.positions[qm.indices[i + 2]]),
                         side),
                0.99f);
    }
}

TEST(MeshBuilder, AppendingThroughAMirrorKeepsFacesOutward) {
    MeshBuilder wheel;
    wheel.cylinderX({-0.1f, 0, 0}, 0.3f, 0.2f, 10);
    MeshBuilder both;
    both.append(wheel.mesh());
    // The scale applies first: the centre at x = -0.1 goes to 0.1, then the shift takes it to 2.1.
    // Mirroring reverses the winding, so append has to turn the triangles back.
    both.append(wheel.mesh(),
                glm::translate(Mat4(1.0f), Vec3(2, 0, 0)) * glm::scale(Mat4(1.0f), Vec3(-1, 1, 1)));
    const Mesh& m = both.mesh();
    size_t half = wheel.mesh().indices.size();
    Mesh left, right;
    // Indices count from the start of the joined vertex array, so both halves need all the
    // vertices and only the index list is split.
    left.positions = right.positions = m.positions;
    left.normals = right.normals = m.normals;
    left.indices.assign(m.indices.begin(), m.indices.begin() + long(half));
    right.indices.assign(m.indices.begin() + long(half), m.indices.end());
    expectFacesOutward(left, {-0.1f, 0, 0}, "original");
    expectFacesOutward(right, {2.1f, 0, 0}, "mirrored copy");
}

TEST(MeshBuilder, FlatNormalsSplitCornersAndSkipBrokenTriangles) {
    Mesh m;
    m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}};
    m.indices = {0, 2, 1, 0, 1, 3, 0, 1, 9};  // the last triangle points past the vertices
    Mesh f = withFlatNormals(m);
    // Two valid triangles get three corners each, though they share vertices 0 and 1 in the input;
    // the third adds nothing.
    ASSERT_EQ(f.positions.size(), 6u);
    ASSERT_EQ(f.normals.size(), 6u);
    EXPECT_NEAR(f.normals[0].y, 1.0f, 1e-5f);  // cross((0,0,1), (1,0,0)) points up
    EXPECT_NEAR(std::abs(f.normals[3].z), 1.0f, 1e-5f);
}
