#pragma once
// A circuit as its data file describes it: a closed centre line through control points,
// the road's width and run-off, heights, banking and the opponents' racing line given at
// the control points, checkpoints, laps, the start grid and the scenery. The file format
// is described in assets/circuits/README.md.
//
// Loading checks everything a bad file could get wrong (types, ranges, unknown fields,
// corners too tight for the road, parts of the track overlapping, crests that would
// launch a car) and reports the first problem with its file, line and field.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/JsonLines.h"
#include "platform/core/Math.h"

namespace lap {

// What a bad circuit file throws: the data files' common error, with file, line and field.
using CircuitDataError = DataFileError;

enum class Side { Left, Right };
// Lateral offsets grow to the right: -1 on the left, 1 on the right.
inline float sideSign(Side side) {
    return side == Side::Left ? -1.0f : 1.0f;
}

struct ControlPoint {
    Vec2 xz{0, 0};                // world x and z, metres
    std::optional<float> height;  // metres; missing: interpolated from its neighbours
    float bank = 0;               // degrees; positive lowers the right-hand edge
    float line = 0;               // racing line, metres from the centre; positive is right
};

enum class BarrierStyle { Tyres, Rails };

struct GridData {
    float rearGap = 6;      // finish line to the rear-most slot, metres
    float slotSpacing = 7;  // along the track between consecutive slots
    float lateral = 2.6f;   // each column's distance from the centre line
    Side poleSide = Side::Left;
    int playerSlot = 4;              // 0 is the pole
    std::vector<int> opponentSlots;  // by opponent number 1, 2, 3, 4
};

struct GrandstandData {
    float at = 0;  // metres along the track from the finish line (negative: before it)
    Side side = Side::Left;
    float length = 30;  // metres
};

struct SceneryData {
    uint64_t seed = 1;
    int trees = 60;
    int billboards = 6;
    int cones = 12;
    float hills = 12;  // height of the far hills, metres
    std::vector<GrandstandData> grandstands;
};

struct CircuitData {
    std::string source;  // the file name used in messages
    std::string name;    // scene name, "Race_01"
    std::string title;   // the circuit's own name, for menus
    int cars = 3;
    int laps = 3;
    int checkpoints = 10;  // the last one is the finish line

    float roadWidth = 10;
    float runoffWidth = 5;  // each side, from the road edge to the barrier
    BarrierStyle barrier = BarrierStyle::Tyres;

    // Lengths over which heights, banking and the racing line blend between control
    // points (metres): the crests and dips of the road are this long.
    float heightSmoothing = 40;
    float bankSmoothing = 30;
    float lineSmoothing = 30;

    std::vector<ControlPoint> centreLine;  // closed: the last point joins the first
    std::vector<int> controlPointLines;    // file line of each control point
    GridData grid;
    SceneryData scenery;
};

// Reads and checks a circuit description. `source` names it in messages.
CircuitData parseCircuitData(std::string_view text, const std::string& source);
CircuitData loadCircuitFile(const std::string& path);

// The data file of a circuit by its circuit number (2: "Race_01", 3: "Race_02").
std::string circuitFilePath(int circuitNumber);
CircuitData loadCircuit(int circuitNumber);

}  // namespace lap
