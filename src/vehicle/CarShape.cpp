/*
 * Turns a JSON file of car outlines into CarShape values by name, and finds the shape that belongs
 * to a given car. loadCarShapes parses the file and hands each entry under "shapes" to readShape,
 * which starts from CarShape's defaults and overwrites them through the small readers before it.
 * carShapes keeps the result for the game's own file, and shapeOf looks a car's shape name up
 * there. A name that is not found is no error: shapeOf then works out a shape from the car's
 * collider boxes.
 */
#include "vehicle/CarShape.h"

#include <algorithm>
#include <cmath>

#include "platform/core/AssetDir.h"
#include "platform/core/JsonLines.h"
#include "vehicle/CarSpec.h"

namespace lap {

namespace {

// An outline from the nose back: at least two points, z falling all the way.
std::vector<Vec2> outline(const JsonFields& f, const char* key) {
    const nlohmann::json& list = f.list(key);
    if (list.size() < 2)
        f.fail(key, "an outline needs two points or more, has " + std::to_string(list.size()));
    std::vector<Vec2> out;
    for (size_t i = 0; i < list.size(); ++i) {
        const nlohmann::json& p = list[i];
        // The order of these tests matters: the array and size tests guard p[0] and p[1], and the
        // number tests guard the conversions to double.
        if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number() ||
            !std::isfinite(p[0].get<double>()) || !std::isfinite(p[1].get<double>()) ||
            std::abs(p[0].get<double>()) > 10 || std::abs(p[1].get<double>()) > 10)
            f.failItem(key, i,
                       "must be a point [z, y] of two numbers within 10 m of the car's origin");
        out.emplace_back(p[0].get<float>(), p[1].get<float>());
        // The Vec2's x holds z here. Equal values fail too: z of 2, 1.5, 1.5 is refused at index
        // 2.
        if (i > 0 && out[i].x >= out[i - 1].x)
            f.failItem(key, i, "an outline runs from the nose back: z must fall");
    }
    return out;
}

// Reads into a local array first, so a and b change only once both numbers have passed the range
// check.
void pair(const JsonFields& f, const char* key, float& a, float& b) {
    float v[2];
    f.numbers(key, 2, -10, 10, v);
    a = v[0];
    b = v[1];
}

void readLamp(const JsonFields& j, CarShape::Lamp& l) {
    j.onlyKnown({"y", "x"});
    pair(j, "y", l.y0, l.y1);
    pair(j, "x", l.x0, l.x1);
}

// A missing key keeps the fallback, but a key of another type is an error, so 0, 1 or "true" in
// quotes is not taken as a flag.
bool flag(const JsonFields& f, const char* key, bool fallback) {
    if (!f.has(key)) return fallback;
    const nlohmann::json& v = f.get(key);
    if (!v.is_boolean())
        f.fail(key, std::string("must be true or false, not ") + JsonFields::typeName(v));
    return v.get<bool>();
}

CarShape readShape(const std::string& name, const JsonFields& j) {
    CarShape s;
    s.name = name;
    j.onlyKnown({"top", "bottom", "archGap", "tumble", "cabin", "headLights", "tailLights",
                 "spoiler", "stripes", "scoop", "flares"});
    s.top = outline(j, "top");
    s.bottom = outline(j, "bottom");
    s.archGap = j.num("archGap", 0, 0.5f, s.archGap);
    s.tumble = j.num("tumble", 0.1f, 1, s.tumble);
    JsonFields c = j.child("cabin");
    c.onlyKnown({"belt", "roof", "base", "top", "baseWidth", "topWidth", "pillar", "bPillar"});
    s.cabin.belt = c.num("belt", -10, 10, s.cabin.belt);
    s.cabin.roof = c.num("roof", -10, 10, s.cabin.roof);
    pair(c, "base", s.cabin.baseFront, s.cabin.baseRear);
    pair(c, "top", s.cabin.topFront, s.cabin.topRear);
    s.cabin.baseWidth = c.num("baseWidth", 0.1f, 1, s.cabin.baseWidth);
    s.cabin.topWidth = c.num("topWidth", 0.1f, 1, s.cabin.topWidth);
    s.cabin.pillar = c.num("pillar", 0, 0.5f, s.cabin.pillar);
    s.cabin.bPillar = flag(c, "bPillar", s.cabin.bPillar);
    readLamp(j.child("headLights"), s.head);
    readLamp(j.child("tailLights"), s.tail);
    // The result is an index into this list, so its order must match the next line; -1 stands for
    // no spoiler and becomes an empty string.
    int spoiler = j.choice("spoiler", {"roof", "wing"}, -1);
    s.spoiler = spoiler == 0 ? "roof" : spoiler == 1 ? "wing" : "";
    s.stripes = flag(j, "stripes", s.stripes);
    s.scoop = flag(j, "scoop", s.scoop);
    s.flares = flag(j, "flares", s.flares);
    // These checks wait until the whole cabin is read, because a value from the file may clash
    // with a default: a belt of 0.4 with no roof given meets the default roof of 0.3 and fails.
    // The cockpit's windscreenAt divides by roof minus belt, so the two must differ.
    if (s.cabin.roof <= s.cabin.belt) c.fail("roof", "the roof must be above the belt line");
    if (s.cabin.baseFront <= s.cabin.baseRear)
        c.fail("base", "the cabin is inside out: front z must be above rear z");
    if (s.cabin.topFront <= s.cabin.topRear)
        c.fail("top", "the cabin is inside out: front z must be above rear z");
    return s;
}

}  // namespace

std::map<std::string, CarShape> loadCarShapes(const std::string& path) {
    // With no slash in the path, find_last_of gives npos, and adding 1 wraps it to 0, so the whole
    // path becomes the name.
    std::string name = path.substr(path.find_last_of('/') + 1);
    JsonWithLines doc = parseDataFile(readAssetFile(path), name);
    JsonFields top(doc, name);
    top.onlyKnown({"comment", "shapes"});
    JsonFields shapes = top.child("shapes");
    std::map<std::string, CarShape> out;
    for (auto it = shapes.object().begin(); it != shapes.object().end(); ++it)
        out.emplace(it.key(), readShape(it.key(), shapes.child(it.key().c_str())));
    return out;
}

const std::map<std::string, CarShape>& carShapes() {
    // Read once; a bad file throws here each time it is asked for.
    static const std::map<std::string, CarShape> shapes =
        loadCarShapes(assetPath("car-shapes.json"));
    return shapes;
}

CarShape shapeOf(const CarSpec& spec) {
    const auto& all = carShapes();
    if (auto it = all.find(spec.shape); it != all.end()) return it->second;
    // A plain wedge round the collider boxes.
    CarShape s;
    s.name = "plain";
    const float hz = 0.5f * spec.bodySize.z, zc = spec.bodyCenter.z;
    const float y0 = spec.bodyCenter.y - 0.5f * spec.bodySize.y,
                y1 = spec.bodyCenter.y + 0.5f * spec.bodySize.y;
    // With CarSpec's default boxes, hz is 2, y0 is -0.7 and y1 is -0.15, so the top line runs (2,
    // -0.35), (1.7, -0.2), (-2, -0.15): a low nose rising to the tail.
    s.top = {{zc + hz, y1 - 0.2f}, {zc + hz - 0.3f, y1 - 0.05f}, {zc - hz, y1}};
    s.bottom = {
        {zc + hz, y0 + 0.1f}, {zc + hz - 0.2f, y0}, {zc - hz + 0.2f, y0}, {zc - hz, y0 + 0.1f}};
    const float cz = spec.cabinCenter.z, chz = 0.5f * spec.cabinSize.z;
    s.cabin.belt = y1;
    s.cabin.roof = spec.cabinCenter.y + 0.5f * spec.cabinSize.y;
    s.cabin.baseFront = cz + chz;
    s.cabin.baseRear = cz - chz;
    // The roof is half as long as the cabin's base and sits slightly to the rear: with cz -0.2 and
    // chz 1 it runs from 0.25 back to -0.75, over a base from 0.8 to -1.2.
    s.cabin.topFront = cz + chz * 0.45f;
    s.cabin.topRear = cz - chz * 0.55f;
    s.head = {y1 - 0.2f, y1 - 0.12f, 0.45f, 0.8f};
    s.tail = {y1 - 0.14f, y1 - 0.05f, 0.45f, 0.8f};
    return s;
}

}  // namespace lap
