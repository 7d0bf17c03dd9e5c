/*
 * Casts rays into small scenes and checks the nearest hit's distance, point, normal and collider
 * against values worked out by hand. Most tests build a scene through PhysicsScene, fire rays with
 * s.physics.raycast and read one RaycastHit, which the next cast reuses. Filters travel in a
 * RayQuery: an ignored body, the trigger rule, the layer mask, the length limit. The larger meshes
 * compare casts with known geometry or with a search of every triangle, and the last test calls
 * the shape functions directly, without a scene.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsFixtures.h"
#include "platform/physics/RayGrid.h"

using namespace lap;
using lap::test::PhysicsScene;

TEST(RayCast, HitsARampWithItsSurfaceNormal) {
    for (float degrees : {0.0f, 2.0f, 10.0f, -10.0f, 35.0f}) {
        SCOPED_TRACE(degrees);
        PhysicsScene s;
        // The ramp starts at z = -10 and rises towards +z for a positive angle, so its normal
        // leans back towards -z. At 10 degrees the normal is about (0, 0.985, -0.174).
        s.rampMesh(degrees, -10);
        RaycastHit hit;
        Vec3 origin(1.5f, 30, 5);
        // The direction has length 0.6, yet the distance below is expected in world units, so a
        // cast must not measure in multiples of the direction passed in.
        ASSERT_TRUE(s.physics.raycast(origin, Vec3(0, -0.6f, 0), hit));
        float a = degrees * kDegToRad;
        EXPECT_NEAR(hit.normal.x, 0.0f, 1e-5f);
        EXPECT_NEAR(hit.normal.y, std::cos(a), 1e-5f);
        EXPECT_NEAR(hit.normal.z, -std::sin(a), 1e-5f);
        // The ramp surface under z = 5 is 15 m along from its start at z = -10.
        float groundY = std::tan(a) * 15.0f;
        EXPECT_NEAR(hit.point.y, groundY, 1e-3f);
        // At 10 degrees groundY is tan(10) * 15 = 2.645, so the ray from y = 30 travels 27.355.
        EXPECT_NEAR(hit.distance, 30.0f - groundY, 1e-3f);
        EXPECT_EQ(hit.collider, s.engine.find("Ramp")->getComponent<MeshCollider>());
        EXPECT_EQ(hit.rigidbody(), nullptr);
    }
}

TEST(RayCast, HasNoLengthLimitByDefaultAndMissesOverAGap) {
    PhysicsScene s;
    s.rampMesh(0, 0, 10);  // ground from z = 0 to z = 10 only
    RaycastHit hit;
    EXPECT_TRUE(s.physics.raycast(Vec3(0, 5000, 5), Vec3(0, -1, 0), hit));
    EXPECT_NEAR(hit.distance, 5000.0f, 0.01f);
    EXPECT_FALSE(s.physics.raycast(Vec3(0, 1, 15), Vec3(0, -1, 0), hit));  // over the gap
    // The same ray as the first one, but limited to 100 units with the ground 5000 away, so it has
    // to miss.
    EXPECT_FALSE(s.physics.raycast(Vec3(0, 5000, 5), Vec3(0, -1, 0), hit, 100.0f));
}

// The shapes are stacked on one vertical line, so which collider comes back depends only on where
// the ray starts and what it filters out.
TEST(RayCast, ReportsTheNearestOfBodiesBoxesAndTriangles) {
    PhysicsScene s;
    s.floorBox();
    SceneObject& body = s.boxBody("Body", Vec3(0, 3, 0), Vec3(1.0f));
    body.getComponent<RigidBody>()->useGravity = false;
    s.object("Shelf", Vec3(0, 6, 0)).addComponent<BoxCollider>();
    RaycastHit hit;
    ASSERT_TRUE(s.physics.raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), hit));
    EXPECT_EQ(hit.collider->object().name(), "Shelf");
    // The shelf's box reaches half a unit above its centre at y = 6, so the ray from y = 10 meets
    // its top at 6.5 after 3.5 units.
    EXPECT_NEAR(hit.distance, 3.5f, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-5f);
    // Starting at y = 5 puts the origin below the shelf, which leaves the body as the first thing
    // ahead.
    ASSERT_TRUE(s.physics.raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), hit));
    EXPECT_EQ(hit.collider->object().name(), "Body");
    EXPECT_EQ(hit.rigidbody(), body.getComponent<RigidBody>());
    RayQuery q;
    // The body is still in the way, but the query passes through it and must report the floor
    // beneath.
    q.ignoreBody = body.getComponent<RigidBody>();
    ASSERT_TRUE(s.physics.raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), hit, q));
    EXPECT_EQ(hit.collider->object().name(), "Floor");
}

TEST(RayCast, DoesNotHitAShapeItStartsInside) {
    PhysicsScene s;
    s.floorBox();
    s.boxBody("Car", Vec3(0, 1, 0), Vec3(2, 1, 4)).getComponent<RigidBody>()->useGravity = false;
    RaycastHit hit;
    // The origin is the centre of the car's box. A cast that counted the way out of a shape would
    // report the car instead of the floor one unit below.
    ASSERT_TRUE(s.physics.raycast(Vec3(0, 1, 0), Vec3(0, -1, 0), hit));
    EXPECT_EQ(hit.collider->object().name(), "Floor");
    EXPECT_NEAR(hit.distance, 1.0f, 1e-5f);
}

TEST(RayCast, TriggerVolumesAreHitAsTheSettingSays) {
    PhysicsScene s;
    s.floorBox();
    s.trigger("Gate", Vec3(0, 2, 0), Vec3(4, 2, 4));
    RaycastHit hit;
    ASSERT_TRUE(s.physics.raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), hit));
    EXPECT_EQ(hit.collider->object().name(), "Gate");  // the default hits triggers
    RayQuery ignore;
    // The query's own rule wins over the scene setting, which still lets rays hit triggers here.
    ignore.triggers = TriggerQuery::Ignore;
    ASSERT_TRUE(s.physics.raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), hit, ignore));
    EXPECT_EQ(hit.collider->object().name(), "Floor");
    // With the scene setting off, a query that names no rule must pass through the gate.
    s.physics.queriesHitTriggers = false;
    ASSERT_TRUE(s.physics.raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), hit));
    EXPECT_EQ(hit.collider->object().name(), "Floor");
    RayQuery collide;
    // The override works the other way too: Collide hits the gate although the scene setting is
    // off.
    collide.triggers = TriggerQuery::Collide;
    ASSERT_TRUE(s.physics.raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), hit, collide));
    EXPECT_EQ(hit.collider->object().name(), "Gate");
}

TEST(RayCast, LeavesOutTheIgnoreRaycastLayer) {
    PhysicsScene s;
    s.floorBox();
    SceneObject& shelf = s.object("Shelf", Vec3(0, 5, 0));
    shelf.addComponent<BoxCollider>();
    shelf.setLayer(kIgnoreRaycastLayer);
    RaycastHit hit;
    ASSERT_TRUE(s.physics.raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), hit));
    EXPECT_EQ(hit.collider->object().name(), "Floor");
    RayQuery all;
    // The default mask leaves this layer out, so the shelf shows up only once the mask names every
    // layer.
    all.layerMask = kAllLayers;
    ASSERT_TRUE(s.physics.raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), hit, all));
    EXPECT_EQ(hit.collider->object().name(), "Shelf");
}

TEST(RayCast, SlantedRaysCrossTheGridToTheFirstTriangle) {
    // A field of small tiles, each its own triangle pair, and a long slanted ray.
    PhysicsScene s;
    auto mesh = std::make_shared<Mesh>();
    for (int x = 0; x < 40; ++x)
        for (int z = 0; z < 40; ++z) {
            // Each tile adds four corners of its own, so b is the index of its first corner and
            // the raised tile shares no vertex with its neighbours.
            uint32_t b = uint32_t(mesh->positions.size());
            float h = (x == 30 && z == 30) ? 2.0f : 0.0f;  // one raised tile
            mesh->positions.push_back({float(x), h, float(z)});
            mesh->positions.push_back({float(x + 1), h, float(z)});
            mesh->positions.push_back({float(x + 1), h, float(z + 1)});
            mesh->positions.push_back({float(x), h, float(z + 1)});
            // This order makes both triangles face up: for 0, 2, 1 the edges (1, 0, 1) and (1, 0,
            // 0) have the cross product (0, 1, 0).
            for (uint32_t i : {0u, 2u, 1u, 0u, 3u, 2u}) mesh->indices.push_back(b + i);
        }
    s.object("Tiles").addComponent<MeshCollider>().mesh = mesh;
    // 40 * 40 tiles of two triangles each.
    EXPECT_EQ(s.physics.staticTriangleCount(), 3200);
    RaycastHit hit;
    Vec3 target(30.5f, 2.0f, 30.5f);
    Vec3 origin(0.5f, 12.0f, 0.5f);
    // The ray keeps to x = z, so it runs along the tiles' shared diagonals and through their
    // corners. Two triangles meet at the target, so only the point is checked and not which one
    // was hit.
    ASSERT_TRUE(s.physics.raycast(origin, target - origin, hit));
    EXPECT_NEAR(hit.point.x, 30.5f, 1e-3f);
    EXPECT_NEAR(hit.point.y, 2.0f, 1e-3f);
    // Just past the raised tile the ray goes on to the floor.
    Vec3 beyond(31.5f, 0.0f, 31.5f);
    // This ray is at y = 0.58 when it reaches x = 30, so it passes beneath the raised tile, which
    // has no side walls, and comes down in the tile after it.
    ASSERT_TRUE(s.physics.raycast(origin, beyond - origin, hit));
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f);
    EXPECT_NEAR(hit.point.x, 31.5f, 1e-3f);
}

// Mixes 3200 one-unit tiles with 32 triangles a hundred units long, so the lookup has to serve
// both sizes in one mesh.
TEST(RayCast, FindsLargeTerrainTrianglesAroundAFinelyCutRoad) {
    PhysicsScene s;
    auto mesh = std::make_shared<Mesh>();
    for (int x = 0; x < 40; ++x)
        for (int z = 0; z < 40; ++z) {  // fine tiles at y = 0 over [0, 40]^2
            uint32_t b = uint32_t(mesh->positions.size());
            for (Vec3 p :
                 {Vec3(x, 0, z), Vec3(x + 1, 0, z), Vec3(x + 1, 0, z + 1), Vec3(x, 0, z + 1)})
                mesh->positions.push_back(p);
            for (uint32_t i : {0u, 2u, 1u, 0u, 3u, 2u}) mesh->indices.push_back(b + i);
        }
    for (int x = -2; x < 2; ++x)
        for (int z = -2; z < 2; ++z) {  // coarse terrain at y = -1 over [-200, 200]^2
            uint32_t b = uint32_t(mesh->positions.size());
            float x0 = 100.0f * float(x), z0 = 100.0f * float(z);
            for (Vec3 p : {Vec3(x0, -1, z0), Vec3(x0 + 100, -1, z0), Vec3(x0 + 100, -1, z0 + 100),
                           Vec3(x0, -1, z0 + 100)})
                mesh->positions.push_back(p);
            for (uint32_t i : {0u, 2u, 1u, 0u, 3u, 2u}) mesh->indices.push_back(b + i);
        }
    s.object("Ground").addComponent<MeshCollider>().mesh = mesh;
    RaycastHit hit;
    struct Case {
        Vec3 origin;
        float groundY;
    };
    // The first and last points lie on the fine tiles, the last near their corner, where the
    // terrain also runs one unit below and must not be reported. The other two lie outside the
    // tiles, the third only 5 units from their edge.
    for (Case c : {Case{{20.5f, 5, 20.5f}, 0},
                   {{-150, 5, 120}, -1},
                   {{45, 5, 10}, -1},
                   {{0.25f, 5, 39.75f}, 0}}) {
        ASSERT_TRUE(s.physics.raycast(c.origin, Vec3(0, -1, 0), hit));
        EXPECT_NEAR(hit.point.y, c.groundY, 1e-4f);
    }
    // A long slanted ray over the tiles down onto the terrain beyond them.
    ASSERT_TRUE(s.physics.raycast(Vec3(20, 0.5f, 20), Vec3(1, -0.01f, 0), hit));
    // The ray drops 0.01 per unit: at x = 40 it is still 0.3 above the tiles' level, and it falls
    // the full 1.5 at x = 20 + 150 = 170. A small error in height grows a hundredfold along x,
    // hence the wider tolerance there.
    EXPECT_NEAR(hit.point.y, -1.0f, 1e-3f);
    EXPECT_NEAR(hit.point.x, 170.0f, 0.1f);
}

TEST(RayCast, WheelRaysFindTheNearestTriangleOfAnyInTheMesh) {
    // Tiles at steps of their own heights over a coarser ground a little below them. Short,
    // tilted rays (a wheel's), many crossing a grid cell's side or a step, and unlimited
    // ones must report exactly the nearest hit a search of every triangle finds.
    using namespace lap::physics_detail;
    PhysicsScene s;
    auto mesh = std::make_shared<Mesh>();
    auto height = [](float x, float z) {
        return 0.3f * std::sin(0.7f * x) + 0.2f * std::cos(0.9f * z);
    };
    auto quad = [&](Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
        uint32_t first = uint32_t(mesh->positions.size());
        mesh->positions.insert(mesh->positions.end(), {a, b, c, d});
        for (uint32_t i : {0u, 2u, 1u, 0u, 3u, 2u}) mesh->indices.push_back(first + i);
    };
    for (int x = 0; x < 60; ++x)
        for (int z = 0; z < 60; ++z) {
            float x0 = 1.5f * float(x), z0 = 1.5f * float(z), x1 = x0 + 1.5f, z1 = z0 + 1.5f;
            // One of five offsets from 0 to 0.4, the same for all four corners of a tile, so
            // neighbours are split by open vertical gaps. For x = 1, z = 0 it is 0.4 * 2 / 4 =
            // 0.2.
            float step = 0.4f * float((x * 7 + z * 13) % 5) / 4.0f;
            quad({x0, height(x0, z0) + step, z0}, {x1, height(x1, z0) + step, z0},
                 {x1, height(x1, z1) + step, z1}, {x0, height(x0, z1) + step, z1});
        }
    for (int x = 0; x < 6; ++x)
        for (int z = 0; z < 6; ++z) {
            // Six quads of 15 cover the same 90 units as sixty tiles of 1.5. They lie between -0.7
            // and -0.5, and no tile goes below -0.5.
            float x0 = 15.0f * float(x), z0 = 15.0f * float(z), x1 = x0 + 15, z1 = z0 + 15;
            quad({x0, -0.6f, z0}, {x1, -0.7f, z0}, {x1, -0.6f, z1}, {x0, -0.5f, z1});
        }
    s.object("Ground").addComponent<MeshCollider>().mesh = mesh;
    std::vector<RayTriangle> all;
    // Copies the mesh's triangles in index order, so a position in this list can be matched with
    // the triangleIndex a hit reports.
    for (size_t k = 0; k + 2 < mesh->indices.size(); k += 3) {
        RayTriangle t;
        t.a = mesh->positions[mesh->indices[k]];
        t.e1 = mesh->positions[mesh->indices[k + 1]] - t.a;
        t.e2 = mesh->positions[mesh->indices[k + 2]] - t.a;
        Vec3 n = glm::cross(t.e1, t.e2);
        t.normal = n / glm::length(n);
        t.index = int(k / 3);
        all.push_back(t);
    }
    uint32_t seed = 12345;
    auto next = [&] {
        // A fixed seed and wrapping unsigned arithmetic repeat the same number sequence. The top
        // 24 bits fit a float exactly, so the result is at least 0 and stays below 1.
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    RayQuery wheel;
    wheel.staticOnly = true;
    wheel.triggers = TriggerQuery::Ignore;
    int hits = 0;
    for (int i = 0; i < 600; ++i) {
        float x = 1 + 88 * next(), z = 1 + 88 * next();
        Vec3 origin(x, height(x, z) + 0.6f + 0.8f * next(), z);
        Vec3 dir(0.6f * next() - 0.3f, -1, 0.6f * next() - 0.3f);
        // Every fourth ray has no length limit; the rest reach between 0.4 and 2.4 units, so some
        // of them end before any surface.
        wheel.maxDistance = i % 4 == 0 ? kUnlimitedRayLength : 0.4f + 2.0f * next();
        Vec3 d = dir / glm::length(dir);
        float nearest = wheel.maxDistance, t;
        int triangle = -1;
        Vec3 n;
        for (const RayTriangle& tri : all)
            if (rayTriangle(origin, d, tri, nearest, t, n) && (triangle < 0 || t < nearest)) {
                nearest = t;
                triangle = tri.index;
            }
        RaycastHit hit;
        bool found = s.physics.raycast(origin, dir, hit, wheel);
        ASSERT_EQ(found, triangle >= 0) << "ray " << i;
        if (!found) continue;
        ++hits;
        // Exact equality, with no tolerance: the scene's cast has to arrive at the same float as
        // this search does.
        EXPECT_EQ(hit.distance, nearest) << "ray " << i;
        // Triangles that share an edge can be hit at the same distance, so the reported index may
        // differ from the search's. It is enough that the reported triangle gives that distance
        // itself.
        EXPECT_TRUE(rayTriangle(origin, d, all[size_t(hit.triangleIndex)], nearest, t, n) &&
                    t == nearest)
            << "ray " << i;
    }
    // Guards against a run in which nearly every ray misses and the comparisons above hardly
    // happen.
    EXPECT_GT(hits, 400);  // most rays reach the road or the ground under it
}

TEST(RayShapes, SphereCapsuleAndBoxFromOutsideAndInside) {
    using namespace lap::physics_detail;
    float t;
    Vec3 n;
    EXPECT_TRUE(raySphere(Vec3(0, 0, -5), Vec3(0, 0, 1), Vec3(0.0f), 1, 100, t, n));
    EXPECT_NEAR(t, 4.0f, 1e-5f);
    EXPECT_NEAR(n.z, -1.0f, 1e-5f);
    EXPECT_FALSE(raySphere(Vec3(0.0f), Vec3(0, 0, 1), Vec3(0.0f), 1, 100, t, n));
    // A capsule along y from -1 to 1 with radius 0.5: its side, then its cap.
    EXPECT_TRUE(rayCapsule(Vec3(-5, 0.5f, 0), Vec3(1, 0, 0), Vec3(0, -1, 0), Vec3(0, 1, 0), 0.5f,
                           100, t, n));
    EXPECT_NEAR(t, 4.5f, 1e-5f);
    EXPECT_NEAR(n.x, -1.0f, 1e-5f);
    EXPECT_TRUE(
        rayCapsule(Vec3(0, 5, 0), Vec3(0, -1, 0), Vec3(0, -1, 0), Vec3(0, 1, 0), 0.5f, 100, t, n));
    // The cap's top is at 1 + 0.5 = 1.5, so the ray from y = 5 travels 3.5.
    EXPECT_NEAR(t, 3.5f, 1e-5f);
    EXPECT_FALSE(rayCapsule(Vec3(0, 0.9f, 0), Vec3(0, -1, 0), Vec3(0, -1, 0), Vec3(0, 1, 0), 0.5f,
                            100, t, n));
    // A box turned 45 degrees about y, hit on its edge-on face.
    Quat q = angleAxis(45, kUp);
    EXPECT_TRUE(rayBox(Vec3(-5, 0, 0), Vec3(1, 0, 0), Vec3(0.0f), q, Vec3(1.0f), 100, t, n));
    // The box reaches 1 unit from its centre along each of its own axes, so its turned edge points
    // at the ray from sqrt(2) away and is met at about 3.586. That is also why the limit of 3
    // below misses.
    EXPECT_NEAR(t, 5.0f - std::sqrt(2.0f), 1e-4f);
    EXPECT_FALSE(rayBox(Vec3(0.0f), Vec3(1, 0, 0), Vec3(0.0f), q, Vec3(1.0f), 100, t, n));
    EXPECT_FALSE(rayBox(Vec3(-5, 0, 0), Vec3(1, 0, 0), Vec3(0.0f), q, Vec3(1.0f), 3.0f, t, n));
}
