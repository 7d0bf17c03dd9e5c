/*
 * Checks the generated car bodies against the figures in their car specs, and the reading of the
 * shape file that gives them their outlines. The mesh tests go through the player and opponent
 * cars and measure mesh points against the wheels and the collider boxes. The shape tests write
 * small JSON files into a temporary directory, one good and the others with one mistake each, and
 * match the error text; the last one builds a car whose shape name is unknown.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "../support/LogCapture.h"
#include "../support/TempDir.h"
#include "platform/core/AssetDir.h"
#include "platform/core/JsonLines.h"
#include "vehicle/CarMeshes.h"
#include "vehicle/CarShape.h"
#include "vehicle/CarSpec.h"
#include "vehicle/PlayerCarTemplate.h"

using namespace lap;

namespace {

// The list is built by value, so appending the opponents leaves the player specs themselves
// unchanged.
std::vector<CarSpec> everyCar() {
    std::vector<CarSpec> cars = playerCarSpecs();
    for (const CarSpec& s : loadCarSpecs(assetPath("opponents.json"))) cars.push_back(s);
    return cars;
}

// Points of a mesh to test: its corners and the middle of each triangle.
std::vector<Vec3> samples(const Mesh& m) {
    std::vector<Vec3> out = m.positions;
    // Written as t + 2 < size() so that an empty index list gives no triangles; size() - 2 would
    // wrap round to a huge number.
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3)
        out.push_back((m.positions[m.indices[t]] + m.positions[m.indices[t + 1]] +
                       m.positions[m.indices[t + 2]]) /
                      3.0f);
    return out;
}

}  // namespace

TEST(CarMeshes, EveryCarWearsAShapeOfTheShapeFile) {
    for (const CarSpec& s : everyCar()) {
        SCOPED_TRACE(s.name);
        EXPECT_TRUE(carShapes().count(s.shape)) << "'" << s.shape << "' is not in car-shapes.json";
    }
}

// The wheels turn and steer inside their arches, and the body the player sees is the
// body that collides: no more than a hand's width beyond the collider boxes anywhere.
TEST(CarMeshes, BodiesClearTheirWheelsAndKeepToTheirColliders) {
    for (const CarSpec& s : everyCar()) {
        SCOPED_TRACE(s.name + " (" + s.shape + ")");
        CarMeshes m = makeCarMeshes(s);
        // Heights count from the car's origin, which rides carOriginHeight above the ground, so a
        // wheel standing on the ground has its centre at the radius minus that height. A radius of
        // 0.35 with the origin at 0.6 gives -0.25.
        const float wheelY = s.wheelRadius - carOriginHeight(s);
        const float halfWidth = 0.5f * s.wheelWidth;
        // Hits are counted and checked once after the loops, so a bad shape gives one failure per
        // car and not one per point.
        int inside = 0;
        for (const Mesh* part :
             {m.body.get(), m.trim.get(), m.headLights.get(), m.tailLights.get()})
            for (const Vec3& p : samples(*part))
                for (float axle : {s.frontAxle, s.rearAxle})
                    for (float side : {-1.0f, 1.0f}) {
                        // Distance across the car from the wheel's middle plane. The wheels sit
                        // half the track to each side: a track of 1.6 puts them at x = -0.8 and
                        // 0.8.
                        float dx = std::abs(p.x - side * 0.5f * s.track);
                        // Distance from the axle in the side view. Together with dx it tests the
                        // point against a cylinder lying along x.
                        float r = std::hypot(p.y - wheelY, p.z - axle);
                        // A steered wheel sweeps a little further fore and aft.
                        if (dx < halfWidth && r < s.wheelRadius + 0.02f) ++inside;
                    }
        EXPECT_EQ(inside, 0);

        // The corners of one box that encloses both the body box and the cabin box, in the car's
        // own coordinates.
        Vec3 lo = glm::min(s.bodyCenter - 0.5f * s.bodySize, s.cabinCenter - 0.5f * s.cabinSize);
        Vec3 hi = glm::max(s.bodyCenter + 0.5f * s.bodySize, s.cabinCenter + 0.5f * s.cabinSize);
        for (const Mesh* part : {m.body.get(), m.glass.get(), m.trim.get()})
            for (const Vec3& p : part->positions) {
                // A fatal check: the first point outside the margin ends the test, where a
                // misplaced part could otherwise print a message for each of its vertices.
                ASSERT_TRUE(glm::all(glm::greaterThan(p, lo - 0.12f)) &&
                            glm::all(glm::lessThan(p, hi + 0.12f)))
                    << part->name << " reaches " << p.x << ", " << p.y << ", " << p.z;
            }
        EXPECT_GT(m.body->triangleCount(), 100u);
        // Colours are given per vertex, so the two arrays must have the same length.
        EXPECT_EQ(m.body->colors.size(), m.body->positions.size());
    }
}

TEST(CarMeshes, ThePlayersCarsStandApartInProfile) {
    // Roof height, bonnet length (nose to windscreen) and overhang behind the rear
    // window: two of the three differ clearly between any two cars.
    std::vector<Vec3> looks;
    for (const CarSpec& s : playerCarSpecs()) {
        CarShape shape = shapeOf(s);
        // Packs the three lengths into one vector so that two cars compare with a single
        // subtraction. With a nose at 2, a cabin base from 0.8 to -1.2 and a tail at -2, the
        // bonnet is 1.2 and the overhang 0.8.
        looks.emplace_back(shape.cabin.roof, shape.top.front().x - shape.cabin.baseFront,
                           shape.cabin.baseRear - shape.top.back().x);
    }
    ASSERT_EQ(looks.size(), 3u);
    for (size_t a = 0; a < 3; ++a)
        for (size_t b = a + 1; b < 3; ++b) {
            Vec3 d = glm::abs(looks[a] - looks[b]);
            // Each comparison adds 0 or 1. Differences of 0.05 in the roof, 0.3 in the bonnet and
            // 0.02 in the overhang count 2, which is enough.
            int apart = int(d.x > 0.04f) + int(d.y > 0.1f) + int(d.z > 0.1f);
            EXPECT_GE(apart, 2) << a << " and " << b;
        }
}

TEST(CarShapes, AMalformedShapeIsNamedByItsFieldAndStopsTheFile) {
    const std::string good = R"({"top": [[2, -0.4], [-2, -0.2]], "bottom": [[2, -0.6], [-2, -0.6]],
        "cabin": {"belt": -0.2, "roof": 0.3, "base": [0.8, -1.2], "top": [0.1, -0.8]},
        "headLights": {"y": [-0.5, -0.42], "x": [0.4, 0.8]}, "tailLights": {"y": [-0.4, -0.3], "x": [0.4, 0.8]}})";
    // Copies the good shape and swaps one piece of it. The text in `from` must occur in `good`
    // exactly, spaces included: otherwise find gives npos and replace throws std::out_of_range.
    auto with = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    const struct {
        std::string shape, says;
    } bad[] = {
        {with("[[2, -0.4], [-2, -0.2]]", "[[-2, -0.4], [2, -0.2]]"),
         "shapes.bad.top[1]: an outline runs from the nose back"},
        {with("[[2, -0.6], [-2, -0.6]]", "[[2, -0.6]]"),
         "shapes.bad.bottom: an outline needs two points or more"},
        {with("\"roof\": 0.3", "\"roof\": -0.3"),
         "shapes.bad.cabin.roof: the roof must be above the belt line"},
        {with(R"("headLights": {"y": [-0.5, -0.42], "x": [0.4, 0.8]}, )", ""),
         "shapes.bad.headLights: is missing"},
        {with("\"belt\": -0.2", "\"belt\": \"low\""),
         "shapes.bad.cabin.belt: must be a number, not text"},
        {with("\"top\": [[2", "\"spoiler\": \"fin\", \"top\": [[2"),
         "shapes.bad.spoiler: must be one of \"roof\", \"wing\""},
    };
    test::TempDir dir;
    std::string file = (dir.path / "shapes.json").string();
    {
        // The unnamed stream is closed at the end of the statement, so the file is complete before
        // it is loaded.
        std::ofstream(file) << R"({"shapes": {"good": )" << good << "}}";
        auto shapes = loadCarShapes(file);
        ASSERT_EQ(shapes.size(), 1u);
        EXPECT_EQ(shapes.at("good").cabin.roof, 0.3f);
    }
    for (const auto& b : bad) {
        std::ofstream(file) << "{\"shapes\": {\"good\": " << good << ",\n\"bad\": " << b.shape
                            << "}}";
        try {
            loadCarShapes(file);
            // Reached only when the loader throws nothing. It records the failure and lets the
            // remaining cases run.
            ADD_FAILURE() << b.says << ": accepted";
        } catch (const DataFileError& e) {
            EXPECT_NE(std::string(e.what()).find(b.says), std::string::npos) << e.what();
            // With position 0, rfind can match only at the very start, so the message must begin
            // with the bare file name and no directory.
            EXPECT_EQ(std::string(e.what()).rfind("shapes.json:", 0), 0u) << e.what();
            EXPECT_GE(e.line, 2) << "the line of the bad shape, not of the file's start";
        }
    }
    // This file was never written, so the case is an absent file and not a malformed one.
    EXPECT_THROW(loadCarShapes((dir.path / "none.json").string()), AssetError);
}

TEST(CarShapes, ACarNamingNoKnownShapeGetsAPlainBodyRoundItsBoxes) {
    CarSpec s;
    s.shape = "no such shape";
    CarShape shape = shapeOf(s);
    EXPECT_EQ(shape.name, "plain");
    CarMeshes m = makeCarMeshes(s);
    EXPECT_GT(m.body->triangleCount(), 50u);
    EXPECT_GT(m.glass->triangleCount(), 0u);
}
