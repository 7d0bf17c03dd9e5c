/*
 * Checks RacingLine on a 50 m square, where stations are easy to work out by hand: the sides start
 * at 0, 50, 100 and 150, and the last one closes back to the start. Stations are turned into
 * points and directions, points are projected back into stations, and the sign of the curvature is
 * tied to the turn. Lines too short to drive are covered last.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "vehicle/RacingLine.h"

using namespace lap;

namespace {

// A 50 m square driven north (+z), then east (+x), south and west: right-hand corners.
RacingLine square() {
    return RacingLine({{0, 0, 0}, {0, 0, 50}, {50, 0, 50}, {50, 0, 0}});
}

void expectNear(const Vec3& a, const Vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

}  // namespace

TEST(RacingLine, DistancesGoRoundTheClosedLoop) {
    RacingLine line = square();
    EXPECT_FLOAT_EQ(line.length(), 200);
    EXPECT_FLOAT_EQ(line.wrap(-10), 190);
    EXPECT_FLOAT_EQ(line.wrap(210), 10);
    expectNear(line.pointAt(25), {0, 0, 25});
    expectNear(line.pointAt(60), {10, 0, 50});
    expectNear(line.pointAt(175), {25, 0, 0});  // on the closing segment back to the start
    expectNear(line.pointAt(-25), {25, 0, 0});
    expectNear(line.directionAt(25), {0, 0, 1});
    expectNear(line.directionAt(125), {0, 0, -1});
}

TEST(RacingLine, ProjectsOntoTheNearestSegmentWithOrWithoutAHint) {
    RacingLine line = square();
    struct Case {
        Vec3 p;
        float hint, s;
    };
    // A hint of -1 stands for no hint. (48, 0, -2) lies beside the closing side, 2 m past its
    // start at 150, so it must give 152 even from a hint 47 m away.
    const Case cases[] = {
        {{3, 0, 20}, -1, 20},   {{3, 0, 20}, 18, 20},    {{10, 0, 53}, -1, 60},
        {{48, 0, -2}, -1, 152}, {{48, 0, -2}, 199, 152}, {{-1, 0, 2}, 150, 2},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(line.project(c.p, c.hint), c.s, 1e-3f)
            << c.p.x << "," << c.p.z << " hint " << c.hint;
}

TEST(RacingLine, CurvatureIsSignedByTheTurnAndZeroOnStraights) {
    RacingLine right = square();
    // Runs north and then west, so its corner at 50 m is a left turn, the mirror of the one in
    // square().
    RacingLine left({{50, 0, 0}, {50, 0, 50}, {0, 0, 50}, {0, 0, 0}});
    EXPECT_NEAR(right.curvatureAt(25), 0, 1e-5f);
    EXPECT_GT(right.curvatureAt(50), 0.1f);
    EXPECT_LT(left.curvatureAt(50), -0.1f);
    // Round the whole loop the heading turns once: the curvature integrates to 2 pi.
    float turned = 0;
    for (float s = 0; s < right.length(); s += 0.5f) turned += right.curvatureAt(s) * 0.5f;
    EXPECT_NEAR(turned, 2 * 3.14159265f, 0.05f);
}

TEST(RacingLine, FewerThanTwoPointsMakeNoLine) {
    RacingLine none;
    RacingLine one({{4, 0, 7}});
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(one.empty());
    EXPECT_FALSE(square().empty());
    EXPECT_EQ(one.project({1, 0, 1}), 0.0f);
    expectNear(one.pointAt(12), {4, 0, 7});
    expectNear(none.pointAt(12), {0, 0, 0});
}
