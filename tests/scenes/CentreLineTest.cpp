#include <gtest/gtest.h>

#include <cmath>

#include "scenes/circuit/CentreLine.h"

using namespace lap;

namespace {

// A circle of radius r through n control points, driven clockwise seen from above.
CircuitData circle(float r, int n = 36) {
    CircuitData d;
    d.roadWidth = 10;
    d.runoffWidth = 5;
    for (int i = 0; i < n; ++i) {
        float a = -6.2831853f * float(i) / float(n);
        ControlPoint c;
        c.xz = {r * std::cos(a), r * std::sin(a)};
        d.centreLine.push_back(c);
    }
    return d;
}

const CircuitData& shipped(int circuitNumber) {
    static CircuitData one = loadCircuit(2), two = loadCircuit(3);
    return circuitNumber == 2 ? one : two;
}

float gradeDegrees(const CentreLine& l, float s) {
    return std::atan(l.frameAt(s).grade) * kRadToDeg;
}

// The longest stretch (metres) over which the grade stays beyond `degrees` (negative:
// below it).
float longestRun(const CentreLine& l, float degrees) {
    float best = 0, run = 0;
    for (float s = 0; s < 2 * l.length(); s += 1) {
        float g = gradeDegrees(l, s);
        bool in = degrees > 0 ? g > degrees : g < degrees;
        run = in ? run + 1 : 0;
        best = std::max(best, std::min(run, l.length()));
    }
    return best;
}

}  // namespace

TEST(CentreLine, CircleHasItsLengthCurvatureAndFrames) {
    CentreLine l(circle(40));
    EXPECT_NEAR(l.length(), 2 * 3.14159265f * 40, 0.05f);
    for (float s = 0; s < l.length(); s += 7.3f) {
        TrackFrame f = l.frameAt(s);
        EXPECT_NEAR(f.curvature, 1 / 40.0f, 0.0005f) << s;  // clockwise: turning right
        EXPECT_NEAR(glm::length(f.position), 40, 0.02f);
        EXPECT_NEAR(glm::dot(f.tangent, f.right), 0, 1e-4f);
        EXPECT_NEAR(glm::dot(f.tangent, f.up), 0, 1e-4f);
        EXPECT_NEAR(glm::length(glm::cross(f.tangent, f.right) - f.up), 0,
                    1e-4f);  // up = forward x right
        // The centre of a right-hand turn is on the right.
        EXPECT_GT(glm::dot(-f.position, f.right), 39.9f);
    }
}

TEST(CentreLine, BankingTiltsTheRoadAndRacingLineFollowsItsKeys) {
    CircuitData d = circle(50);
    d.bankSmoothing = 0;
    d.lineSmoothing = 0;
    for (auto& c : d.centreLine) {
        c.bank = 6;
        c.line = -2;
    }
    CentreLine l(d);
    TrackFrame f = l.frameAt(30);
    EXPECT_NEAR(f.bank, 6, 1e-3f);
    EXPECT_NEAR(f.racingLine, -2, 1e-3f);
    // Positive banking lowers the right-hand edge: the inside of this right-hand circle.
    EXPECT_NEAR(l.surfacePoint(30, 5).y - l.surfacePoint(30, -5).y, -10 * std::sin(6 * kDegToRad),
                1e-3f);
}

TEST(CentreLine, ShippedCircuitsAreClosedAndSmooth) {
    for (int n : {2, 3}) {
        CentreLine l(shipped(n));
        SCOPED_TRACE(shipped(n).name);
        EXPECT_LT(glm::length(l.positionAt(0) - l.positionAt(l.length())), 1e-3f);
        EXPECT_LT(glm::length(l.directionAt(0) - l.directionAt(l.length() - 1e-4f)), 1e-2f);
        const float ds = 0.5f;
        float worstTurn = 0, worstStep = 0;
        for (float s = 0; s < l.length(); s += ds) {
            Vec3 a = l.positionAt(s), b = l.positionAt(s + ds);
            // Resampled at equal distances along the track.
            worstStep = std::max(worstStep, std::abs(glm::length(b - a) - ds));
            float turn =
                std::acos(std::min(1.0f, glm::dot(l.directionAt(s), l.directionAt(s + ds))));
            worstTurn = std::max(worstTurn, turn / ds);
            EXPECT_LT(std::abs(b.y - a.y), 0.1f) << s;
        }
        EXPECT_LT(worstStep, 0.01f);
        // No kink: no bend anywhere sharper than a 12 m radius.
        EXPECT_LT(worstTurn, 1 / 12.0f);
    }
}

TEST(CentreLine, NearestPointFindsDistanceAndSide) {
    CentreLine l(shipped(2));
    for (float s : {0.0f, 3.0f, 150.0f, 280.0f, 500.0f, l.length() - 2}) {
        for (float lateral : {-9.0f, -4.0f, 0.0f, 2.5f, 8.0f}) {
            TrackFrame f = l.frameAt(s);
            Vec3 p = f.position + f.flatRight * lateral + Vec3(0, 1.5f, 0);
            TrackPoint tp = l.nearest(p);
            float along = std::min(l.ahead(s, tp.s), l.ahead(tp.s, s));
            EXPECT_LT(along, 0.3f) << s << " " << lateral;
            EXPECT_NEAR(tp.lateral, lateral, 0.05f) << s;
            EXPECT_NEAR(tp.distance, std::abs(lateral), 0.05f);
        }
    }
}

TEST(CentreLine, NearestAgreesWithAnExhaustiveSearchAnywhere) {
    CentreLine l(shipped(3));
    uint64_t seed = 12345;
    auto rnd = [&] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return float(seed >> 40) / float(1ull << 24);
    };
    for (int i = 0; i < 300; ++i) {
        // Points over and well beyond the circuit.
        Vec3 p(rnd() * 700 - 300, 0, rnd() * 700 - 300);
        float best = 1e9f;
        for (float s = 0; s < l.length(); s += 0.05f) {
            Vec3 q = l.positionAt(s);
            best = std::min(best, std::hypot(q.x - p.x, q.z - p.z));
        }
        EXPECT_NEAR(l.nearest(p).distance, best, 0.02f) << p.x << "," << p.z;
    }
}

TEST(CentreLine, NearestWithinAReachFindsWhatNearestFindsOrNothing) {
    // Points anywhere, near and far from the line, against reaches from a road's width to
    // the terrain's: within the reach the same point as the unlimited search, beyond it none.
    CentreLine l(shipped(3));
    uint64_t seed = 777;
    auto rnd = [&] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return float(seed >> 40) / float(1ull << 24);
    };
    int within = 0, beyond = 0;
    for (int i = 0; i < 2000; ++i) {
        Vec3 p(rnd() * 800 - 350, 0, rnd() * 800 - 350);
        TrackPoint all = l.nearest(p);
        for (float reach : {2.0f, 9.0f, 30.0f, 45.0f, 80.0f}) {
            if (std::abs(all.distance - reach) < 1.0f) continue;  // at the edge either may hold
            TrackPoint tp;
            bool found = l.nearestWithin(p, reach, tp);
            ASSERT_EQ(found, all.distance < reach) << p.x << "," << p.z << " reach " << reach;
            if (!found) {
                ++beyond;
                continue;
            }
            ++within;
            EXPECT_EQ(tp.s, all.s);
            EXPECT_EQ(tp.lateral, all.lateral);
            EXPECT_EQ(tp.distance, all.distance);
        }
    }
    EXPECT_GT(within, 200);
    EXPECT_GT(beyond, 2000);
}

TEST(CentreLine, DirectionIsTheFramesTangentToTheBit) {
    for (int circuit : {2, 3}) {
        CentreLine l(shipped(circuit));
        for (float s = -5.0f; s < l.length() + 5; s += 0.37f) {
            Vec3 d = l.directionAt(s), t = l.frameAt(s).tangent;
            ASSERT_TRUE(d.x == t.x && d.y == t.y && d.z == t.z) << circuit << " at " << s;
        }
    }
}

TEST(CentreLine, OnTheCircuitMeansBetweenTheBarriers) {
    CentreLine l(shipped(2));
    for (float s = 0; s < l.length(); s += 13) {
        TrackFrame f = l.frameAt(s);
        for (Side side : {Side::Left, Side::Right}) {
            float sign = side == Side::Left ? -1.0f : 1.0f;
            float barrier = l.barrierOffsetAt(s, side);
            EXPECT_TRUE(l.isOnCircuit(f.position + f.flatRight * (sign * (barrier - 0.3f)))) << s;
            EXPECT_FALSE(l.isOnCircuit(f.position + f.flatRight * (sign * (barrier + 0.3f)))) << s;
        }
    }
    EXPECT_FALSE(l.isOnCircuit({5000, 0, 5000}));
}

TEST(CentreLine, InsideOfTightCornersKeepsRoomForTheBarrier) {
    // The hairpin of the first circuit: the inner barrier line must not fold over.
    CentreLine l(shipped(2));
    for (float s = 0; s < l.length(); s += 0.5f) {
        float k = l.curvatureAt(s);
        Side inside = k > 0 ? Side::Right : Side::Left;
        float d = l.barrierOffsetAt(s, inside) + CentreLine::kBarrierThickness;
        EXPECT_LT(std::abs(k) * d, 0.9f) << s;
        EXPECT_GE(l.runoffAt(s, inside), CentreLine::kMinRunoff - 1e-3f);
    }
}

TEST(CentreLine, LapsAreTheirIntendedLength) {
    struct Case {
        int circuit;
        float shortest, longest;
    };
    for (Case c : {Case{2, 650, 800}, Case{3, 800, 1000}}) {
        CentreLine l(shipped(c.circuit));
        EXPECT_GE(l.length(), c.shortest);
        EXPECT_LE(l.length(), c.longest);
        // At the cars' 12 to 18 m/s a lap takes 40 to 90 s.
        EXPECT_GE(l.length() / 18, 40);
        EXPECT_LE(l.length() / 12, 90);
    }
}

TEST(CentreLine, FirstCircuitIsNearlyLevel) {
    CentreLine l(shipped(2));
    for (float s = 0; s < l.length(); s += 1) {
        EXPECT_LE(std::abs(l.heightAt(s)), 1.0f) << s;
        // Level for the ground probe everywhere (its band is a sine of 0.05).
        EXPECT_LT(std::abs(l.frameAt(s).grade), 0.04f) << s;
    }
}

TEST(CentreLine, SecondCircuitClimbsAndDescendsBeyondTheLevelBand) {
    CentreLine l(shipped(3));
    // Sustained grades of 4 to 9 degrees both ways, well outside the probe's 2.9 degrees.
    EXPECT_GE(longestRun(l, 4), 60);
    EXPECT_GE(longestRun(l, -4), 60);
    float hi = -1e9f, lo = 1e9f;
    for (float s = 0; s < l.length(); s += 1) {
        EXPECT_LE(std::abs(gradeDegrees(l, s)), 9) << s;
        // Over every crest a car at 18 m/s keeps more than a third of its weight on the road.
        EXPECT_LT(-l.verticalCurvatureAt(s) * 18 * 18, 0.67f * 9.81f) << s;
        hi = std::max(hi, l.heightAt(s));
        lo = std::min(lo, l.heightAt(s));
    }
    EXPECT_GT(hi - lo, 8);
    // The start and finish straight is level, so the grid does not roll.
    for (float s = -40; s < 60; s += 1) EXPECT_LT(std::abs(gradeDegrees(l, s)), 1) << s;
}
