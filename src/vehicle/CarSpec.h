#pragma once
// What a player car template is built from: body, wheels, tyres and controller values,
// read from assets/cars.json (one entry per selectable car, in the order of
// GameManager.carSelected). The same values serve both controller variants; what the
// second variant adds (slope push, lowered centre of mass) has its own entries.
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace lap {

struct CarSpec {
    std::string name;
    std::string shape;  // the body's look, a shape of assets/car-shapes.json
    Color paint{0.8f, 0.1f, 0.1f, 1};
    Color trim{0.1f, 0.1f, 0.12f, 1};

    // Body: mass, drag (game-engine style, per second) and the two collider boxes, in the
    // car's own frame (origin 0.9 m above the ground at rest, z forward).
    float mass = 1200;
    float drag = 0.2f;
    float angularDrag = 2.0f;
    Vec3 bodySize{1.8f, 0.55f, 4.0f};
    Vec3 bodyCenter{0, -0.425f, 0};
    Vec3 cabinSize{1.5f, 0.5f, 2.0f};
    Vec3 cabinCenter{0, 0.1f, -0.2f};

    // Wheels: the top of each suspension at (+-track/2, wheelTop, frontAxle or rearAxle).
    float wheelRadius = 0.34f;
    float wheelWidth = 0.25f;
    float track = 1.56f;
    float frontAxle = 1.3f;
    float rearAxle = -1.25f;
    float wheelTop = -0.41f;
    float suspensionDistance = 0.25f;
    float spring = 30000;
    float damper = 3200;
    float frontGrip = 1.1f;
    float rearGrip = 1.25f;
    float peakSlipAngle = 8;
    float rollingResistance = 0.012f;
    float forceAppPointDistance = 0.35f;

    // Controller.
    float maxAngle = 30;
    float maxTorque = 300;
    float parachute = -10000;   // second circuit's slope push, N
    float centerMass = -0.64f;  // second circuit's centre-of-mass height
};

class JsonFields;

// The list "cars" of a data file's root object, which must hold `count` cars (0: one or
// more); a bad value throws DataFileError naming its line and field.
std::vector<CarSpec> readCarSpecs(const JsonFields& top, size_t count);
// Reads the list "cars" of a file; throws AssetError or DataFileError.
std::vector<CarSpec> loadCarSpecs(const std::string& path, size_t count = 0);
// The game's cars from the data folder (read once).
const std::vector<CarSpec>& playerCarSpecs();

}  // namespace lap
