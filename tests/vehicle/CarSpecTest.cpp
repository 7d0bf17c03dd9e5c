/*
 * Checks that the game's car list loads as three named cars, and that a mistake in such a list is
 * reported with its place. carList builds a small list as text, problemWith writes it to a
 * temporary file, loads it and returns the error message, and the cases compare how that message
 * begins.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "../support/TempDir.h"
#include "platform/core/JsonLines.h"
#include "vehicle/CarSpec.h"

using namespace lap;

namespace {

// Three cars, one per line, the second with `second` as its body.
std::string carList(const std::string& second, const std::string& extra = "") {
    auto car = [](const std::string& name, const std::string& body) {
        return R"({ "name": ")" + name + R"(", "body": )" + body +
               R"(, "wheels": {}, "controller": {} })";
    };
    return "{\n  \"cars\": [\n    " + car("A", "{}") + ",\n    " + car("B", second) + ",\n    " +
           car("C", "{}") + extra + "\n  ]\n}\n";
}

std::string problemWith(const std::string& text) {
    test::TempDir t;
    std::ofstream(t.path / "cars.json") << text;
    try {
        // The 3 is the number of cars demanded, so a fourth entry is an error too.
        loadCarSpecs((t.path / "cars.json").string(), 3);
    } catch (const DataFileError& e) {
        return e.what();
    }
    // An empty text means the list was accepted.
    return "";
}

}  // namespace

TEST(CarSpecFile, TheGameFileReadsIntoThreeCars) {
    const auto& cars = playerCarSpecs();
    ASSERT_EQ(cars.size(), 3u);
    for (const CarSpec& c : cars) EXPECT_FALSE(c.name.empty());
}

TEST(CarSpecFile, ABadValueIsNamedByFileLineAndField) {
    struct Case {
        std::string text, problem;
    } cases[] = {
        {carList(R"({ "mass": "heavy" })"),
         "cars.json:4: cars[1].body.mass: must be a number, not text"},
        {carList(R"({ "mass": 5 })"),
         "cars.json:4: cars[1].body.mass: must be between 100 and 20000, not 5"},
        {carList(R"({ "size": [1, 2] })"),
         "cars.json:4: cars[1].body.size: needs 3 numbers, has 2"},
        {carList(R"({ "weight": 1200 })"), "cars.json:4: cars[1].body.weight: unknown field"},
        {carList("{}", ",\n    {}"), "cars.json:2: cars: needs 3 cars, has 4"},
        {carList(R"({ "mass": 12,, })"), "cars.json:4: syntax error while parsing object key"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(problemWith(c.text).substr(0, c.problem.size()), c.problem) << c.text;
    EXPECT_EQ(problemWith(carList("{}")), "") << "every field may keep its default";
}
