#pragma once
// How a car body looks, drawn from the side: the lower body's top and bottom lines, the
// glass house on top, lamps and the extras that give each car its character. Read from
// assets/car-shapes.json; a car names its shape in cars.json or opponents.json. Lengths
// in metres in the car's own frame (z forward, y up, the same frame as the collider
// boxes); the wheel arches are cut out of the bottom line where the car's wheels sit.
#include <map>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace lap {

struct CarSpec;

struct CarShape {
    std::string name;
    // Side outline of the lower body, each line from the nose back to the tail as (z, y).
    std::vector<Vec2> top, bottom;
    float archGap = 0.06f;  // clearance between tyre and wheel arch
    float tumble = 0.9f;    // half width at the top line, as a share of the full half width

    struct Cabin {
        float belt = -0.15f, roof = 0.3f;
        float baseFront = 0.8f, baseRear = -1.2f;   // z where the screens meet the body
        float topFront = 0.1f, topRear = -0.8f;     // z where they meet the roof
        float baseWidth = 0.84f, topWidth = 0.66f;  // half widths, shares of the body's
        float pillar = 0.09f;                       // pillar width, m
        bool bPillar = true;
    } cabin;

    struct Lamp {
        float y0 = -0.5f, y1 = -0.42f;  // height on the nose or tail
        float x0 = 0.5f, x1 = 0.8f;     // from the centre line out (mirrored)
    } head, tail;

    std::string spoiler;   // "roof" (over the hatch), "wing" (on posts over the boot) or none
    bool stripes = false;  // two dark stripes over bonnet, roof and boot
    bool scoop = false;    // an air scoop on the bonnet
    bool flares = false;   // flared lips round the wheel arches
};

// Reads a shape file: the shapes by name. A missing file or a bad value throws
// AssetError or DataFileError naming the file, the line and the field.
std::map<std::string, CarShape> loadCarShapes(const std::string& path);
// The game's shapes from the asset folder (read once).
const std::map<std::string, CarShape>& carShapes();
// The shape a car names, or a plain one drawn round its collider boxes when it names none
// (or one that does not exist).
CarShape shapeOf(const CarSpec& spec);

}  // namespace lap
