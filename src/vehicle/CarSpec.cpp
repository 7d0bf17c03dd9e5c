/*
 * Reads lists of cars from JSON into CarSpec values, checking each number against a range. Both
 * loaders parse a file and pass its root to readCarSpecs, which checks the number of cars and
 * calls readCar for each entry. readCar starts from a default CarSpec, and the read overloads
 * replace only what the file gives. playerCarSpecs keeps its list for the rest of the run, so
 * later edits to the file have no effect.
 */
#include "vehicle/CarSpec.h"

#include "platform/core/AssetDir.h"
#include "platform/core/JsonLines.h"

namespace lap {

namespace {

// The current value of v goes in as the fallback, so the defaults stay in one place, the member
// initialisers of CarSpec.
void read(const JsonFields& f, const char* key, float& v, float lo, float hi) {
    v = f.num(key, lo, hi, v);
}
// Writes three floats starting at v.x, so it needs x, y and z to lie next to each other in Vec3.
// The same limits hold for each component.
void read(const JsonFields& f, const char* key, Vec3& v, float lo, float hi) {
    if (f.has(key)) f.numbers(key, 3, lo, hi, &v.x);
}
// Colours in the file have three parts from 0 to 1; alpha is set to 1 here.
void read(const JsonFields& f, const char* key, Color& c) {
    if (!f.has(key)) return;
    float rgb[3];
    f.numbers(key, 3, 0, 1, rgb);
    c = Color{rgb[0], rgb[1], rgb[2], 1};
}

CarSpec readCar(const JsonFields& j) {
    CarSpec s;
    j.onlyKnown({"name", "shape", "paint", "trim", "body", "wheels", "controller"});
    s.name = j.text("name");
    // Without this key the shape name stays empty, and the lookup in shapeOf decides what the car
    // looks like.
    if (j.has("shape")) s.shape = j.text("shape");
    read(j, "paint", s.paint);
    read(j, "trim", s.trim);
    JsonFields body = j.child("body");
    body.onlyKnown({"mass", "drag", "angularDrag", "size", "center", "cabinSize", "cabinCenter"});
    read(body, "mass", s.mass, 100, 20000);
    read(body, "drag", s.drag, 0, 10);
    read(body, "angularDrag", s.angularDrag, 0, 50);
    read(body, "size", s.bodySize, 0.1f, 20);
    read(body, "center", s.bodyCenter, -10, 10);
    read(body, "cabinSize", s.cabinSize, 0, 20);
    read(body, "cabinCenter", s.cabinCenter, -10, 10);
    JsonFields w = j.child("wheels");
    w.onlyKnown({"radius", "width", "track", "frontAxle", "rearAxle", "top", "suspensionDistance",
                 "spring", "damper", "frontGrip", "rearGrip", "peakSlipAngle", "rollingResistance",
                 "forceAppPointDistance"});
    read(w, "radius", s.wheelRadius, 0.1f, 2);
    read(w, "width", s.wheelWidth, 0.05f, 1);
    read(w, "track", s.track, 0.5f, 4);
    read(w, "frontAxle", s.frontAxle, -5, 5);
    read(w, "rearAxle", s.rearAxle, -5, 5);
    read(w, "top", s.wheelTop, -3, 3);
    read(w, "suspensionDistance", s.suspensionDistance, 0.01f, 2);
    read(w, "spring", s.spring, 100, 1e6f);
    read(w, "damper", s.damper, 0, 1e6f);
    read(w, "frontGrip", s.frontGrip, 0.1f, 5);
    read(w, "rearGrip", s.rearGrip, 0.1f, 5);
    read(w, "peakSlipAngle", s.peakSlipAngle, 0.5f, 45);
    read(w, "rollingResistance", s.rollingResistance, 0, 1);
    read(w, "forceAppPointDistance", s.forceAppPointDistance, -2, 2);
    JsonFields c = j.child("controller");
    c.onlyKnown({"maxAngle", "maxTorque", "PARACHUTE", "centerMass"});
    read(c, "maxAngle", s.maxAngle, 1, 60);
    read(c, "maxTorque", s.maxTorque, 0, 1e5f);
    read(c, "PARACHUTE", s.parachute, -1e6f, 1e6f);
    read(c, "centerMass", s.centerMass, -5, 5);
    return s;
}

}  // namespace

std::vector<CarSpec> readCarSpecs(const JsonFields& top, size_t count) {
    const nlohmann::json& list = top.list("cars");
    // A count of 0 switches from an exact match to merely not empty. With a count of 3 and two
    // cars listed, the message reads "needs 3 cars, has 2".
    if (count ? list.size() != count : list.empty())
        top.fail("cars", "needs " + (count ? std::to_string(count) : std::string("at least one")) +
                             " car" + (count == 1 ? "" : "s") + ", has " +
                             std::to_string(list.size()));
    std::vector<CarSpec> out;
    for (size_t i = 0; i < list.size(); ++i) out.push_back(readCar(top.element("cars", i)));
    return out;
}

// Unlike playerCarSpecs, this does not restrict the root's keys, so a file may hold other data
// beside its "cars".
std::vector<CarSpec> loadCarSpecs(const std::string& path, size_t count) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    JsonWithLines doc = parseDataFile(readAssetFile(path), name);
    return readCarSpecs(JsonFields(doc, name), count);
}

const std::vector<CarSpec>& playerCarSpecs() {
    // Read once; a bad file throws here each time it is asked for, never gives no cars.
    static const std::vector<CarSpec> specs = [] {
        JsonWithLines doc = parseDataFile(readAssetFile(assetPath("cars.json")), "cars.json");
        JsonFields top(doc, "cars.json");
        top.onlyKnown({"comment", "cars"});
        // The exact count is fixed here, so adding a fourth car to the file means changing this
        // number as well.
        return readCarSpecs(top, 3);
    }();
    return specs;
}

}  // namespace lap
