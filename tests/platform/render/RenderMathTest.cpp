/*
 * Checks the camera, culling and bounds maths on plain numbers, with no GL context. World points
 * go through view, projection and viewport in turn, and the tests look at the side of the picture
 * they reach, their depth, and which spheres the frustum built from the same matrix keeps.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/RenderMath.h"

using namespace lap;

namespace {

// The view matrix applies first, then the projection. The default size has to match the 200 x 100
// viewport the tests pass on, or the aspect ratio would be wrong.
Mat4 camera(const Vec3& eye, const Quat& rot, int w = 200, int h = 100) {
    return projectionMatrix(60.0f, float(w) / float(h), 0.3f, 1000.0f) * viewMatrix(eye, rot);
}

}  // namespace

// Where world points land for a camera: the engine's axes are x right, y up, z forward,
// and a picture's rows count from the top.
TEST(RenderMath, PointsLandWhereALeftHandedCameraSeesThem) {
    struct Case {
        const char* what;
        Vec3 eye;
        Quat rot;
        Vec3 point;
        int expectX;  // -1 left of centre, 0 centre, 1 right
        int expectY;  // -1 above centre, 0 centre, 1 below
    };
    // Angles are in degrees: 90 about y turns the view from +z to +x, so from (5, 1, 5) the point
    // (15, 1, 8) is 10 ahead and 3 to the left.
    const Case cases[] = {
        {"straight ahead", Vec3(0), identityQuat(), {0, 0, 10}, 0, 0},
        {"to the right", Vec3(0), identityQuat(), {3, 0, 10}, 1, 0},
        {"to the left", Vec3(0), identityQuat(), {-3, 0, 10}, -1, 0},
        {"above", Vec3(0), identityQuat(), {0, 3, 10}, 0, -1},
        {"below", Vec3(0), identityQuat(), {0, -3, 10}, 0, 1},
        {"ahead of a camera turned right", {5, 1, 5}, fromEuler({0, 90, 0}), {15, 1, 5}, 0, 0},
        {"the camera's left when turned right is +z",
         {5, 1, 5},
         fromEuler({0, 90, 0}),
         {15, 1, 8},
         -1,
         0},
        {"ahead of a camera looking down", {0, 20, 0}, fromEuler({90, 0, 0}), {0, 0, 0}, 0, 0},
        {"forward is up the picture when looking down",
         {0, 20, 0},
         fromEuler({90, 0, 0}),
         {0, 0, 4},
         0,
         -1},
    };
    for (const Case& c : cases) {
        ScreenPoint p = projectToViewport(camera(c.eye, c.rot), c.point, 200, 100);
        ASSERT_TRUE(p.inFront()) << c.what;
        auto side = [](float v, float mid) {
            // Within half a pixel of the middle counts as centred, which absorbs rounding in the
            // rotations.
            return std::abs(v - mid) < 0.5f ? 0 : (v < mid ? -1 : 1);
        };
        EXPECT_EQ(side(p.x, 100), c.expectX) << c.what << " x=" << p.x;
        EXPECT_EQ(side(p.y, 50), c.expectY) << c.what << " y=" << p.y;
    }
}

TEST(RenderMath, PointBehindTheCameraIsNotInFront) {
    // This point lies on the camera's axis, so its x and y alone could not tell it from one
    // straight ahead.
    EXPECT_FALSE(
        projectToViewport(camera(Vec3(0), identityQuat()), {0, 0, -5}, 200, 100).inFront());
}

TEST(RenderMath, DepthRunsFromNearToFarPlane) {
    Mat4 p = projectionMatrix(60, 2, 0.5f, 100);
    // These points are already in camera space, with z positive ahead; dividing by w gives GL's
    // depth range of -1 to 1.
    Vec4 n = p * Vec4(0, 0, 0.5f, 1), f = p * Vec4(0, 0, 100, 1);
    EXPECT_NEAR(n.z / n.w, -1.0f, 1e-4f);
    EXPECT_NEAR(f.z / f.w, 1.0f, 1e-4f);
}

TEST(RenderMath, FrustumKeepsWhatIsInViewAndDropsTheRest) {
    Frustum f(camera(Vec3(0), identityQuat()));
    EXPECT_TRUE(f.intersects({{0, 0, 20}, 1}));
    // The centre is 1.5 behind the camera, but a radius of 2 reaches z = 0.5, past the near plane
    // at 0.3.
    EXPECT_TRUE(f.intersects({{0, 0, -1.5f}, 2}));  // straddles the camera
    EXPECT_FALSE(f.intersects({{0, 0, -20}, 1}));   // behind
    EXPECT_FALSE(f.intersects({{80, 0, 20}, 1}));   // far off to the side
    EXPECT_FALSE(f.intersects({{0, 0, 1200}, 1}));  // past the far plane
}

TEST(RenderMath, BoundsFollowTheLargestScaleAndMirrorsAreDetected) {
    Mesh m;
    m.positions = {{-1, 0, 0}, {1, 0, 0}, {0, 2, 0}};
    BoundingSphere b = meshBounds(m);
    // The middle of the y extent 0 to 2 is expected; averaging the three vertices would give 0.67.
    EXPECT_NEAR(b.center.y, 1.0f, 1e-5f);
    for (const Vec3& p : m.positions) EXPECT_LE(glm::length(p - b.center), b.radius + 1e-5f);

    // The largest scale counts by size, so the radius grows by 3. The scales multiply to -3, and
    // that negative sign marks a mirror.
    Mat4 t = glm::translate(Mat4(1.0f), Vec3(10, 0, 0)) * glm::scale(Mat4(1.0f), Vec3(-1, 3, 1));
    BoundingSphere w = transformBounds(b, t);
    EXPECT_NEAR(w.center.x, 10.0f, 1e-5f);
    EXPECT_NEAR(w.radius, b.radius * 3.0f, 1e-4f);
    EXPECT_TRUE(mirrors(t));
    EXPECT_FALSE(mirrors(glm::scale(Mat4(1.0f), Vec3(-1, -1, 1))));  // two mirrors make a turn
}
