#include "vehicle/CarShape.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/AssetDir.h"
#include "platform/core/Log.h"
#include "vehicle/CarSpec.h"

namespace lap {

namespace {

using nlohmann::json;

std::vector<Vec2> line(const json& j) {
    std::vector<Vec2> out;
    for (const json& p : j) out.emplace_back(p.at(0).get<float>(), p.at(1).get<float>());
    if (out.size() < 2) throw std::runtime_error("an outline needs two points or more");
    for (size_t i = 1; i < out.size(); ++i)
        if (out[i].x >= out[i - 1].x) throw std::runtime_error("an outline runs from the nose back");
    return out;
}

template <typename T>
void read(const json& j, const char* key, T& v) {
    if (j.contains(key)) v = j.at(key).get<T>();
}

void readLamp(const json& j, CarShape::Lamp& l) {
    const json& y = j.at("y");
    const json& x = j.at("x");
    l = {y.at(0).get<float>(), y.at(1).get<float>(), x.at(0).get<float>(), x.at(1).get<float>()};
}

CarShape parse(const std::string& name, const json& j) {
    CarShape s;
    s.name = name;
    s.top = line(j.at("top"));
    s.bottom = line(j.at("bottom"));
    read(j, "archGap", s.archGap);
    read(j, "tumble", s.tumble);
    const json& c = j.at("cabin");
    read(c, "belt", s.cabin.belt);
    read(c, "roof", s.cabin.roof);
    const json& base = c.at("base");
    const json& top = c.at("top");
    s.cabin.baseFront = base.at(0).get<float>();
    s.cabin.baseRear = base.at(1).get<float>();
    s.cabin.topFront = top.at(0).get<float>();
    s.cabin.topRear = top.at(1).get<float>();
    read(c, "baseWidth", s.cabin.baseWidth);
    read(c, "topWidth", s.cabin.topWidth);
    read(c, "pillar", s.cabin.pillar);
    read(c, "bPillar", s.cabin.bPillar);
    readLamp(j.at("headLights"), s.head);
    readLamp(j.at("tailLights"), s.tail);
    read(j, "spoiler", s.spoiler);
    read(j, "stripes", s.stripes);
    read(j, "scoop", s.scoop);
    read(j, "flares", s.flares);
    if (s.cabin.roof <= s.cabin.belt || s.cabin.baseFront <= s.cabin.baseRear ||
        s.cabin.topFront <= s.cabin.topRear)
        throw std::runtime_error("the cabin is inside out");
    return s;
}

}  // namespace

std::map<std::string, CarShape> loadCarShapes(const std::string& path) {
    std::map<std::string, CarShape> out;
    std::ifstream in(path);
    if (!in) {
        log::error("car shapes '" + path + "' cannot be read");
        return out;
    }
    json doc;
    try {
        doc = json::parse(in);
    } catch (const std::exception& e) {
        log::error("car shapes '" + path + "' are malformed: " + e.what());
        return out;
    }
    if (!doc.contains("shapes") || !doc["shapes"].is_object()) {
        log::error("car shapes '" + path + "' hold no shapes");
        return out;
    }
    for (const auto& [name, j] : doc["shapes"].items()) {
        try {
            out.emplace(name, parse(name, j));
        } catch (const std::exception& e) {
            log::error("car shape '" + name + "' in '" + path + "' is left out: " + e.what());
        }
    }
    return out;
}

const std::map<std::string, CarShape>& carShapes() {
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
    s.top = {{zc + hz, y1 - 0.2f}, {zc + hz - 0.3f, y1 - 0.05f}, {zc - hz, y1}};
    s.bottom = {{zc + hz, y0 + 0.1f}, {zc + hz - 0.2f, y0}, {zc - hz + 0.2f, y0}, {zc - hz, y0 + 0.1f}};
    const float cz = spec.cabinCenter.z, chz = 0.5f * spec.cabinSize.z;
    s.cabin.belt = y1;
    s.cabin.roof = spec.cabinCenter.y + 0.5f * spec.cabinSize.y;
    s.cabin.baseFront = cz + chz;
    s.cabin.baseRear = cz - chz;
    s.cabin.topFront = cz + chz * 0.45f;
    s.cabin.topRear = cz - chz * 0.55f;
    s.head = {y1 - 0.2f, y1 - 0.12f, 0.45f, 0.8f};
    s.tail = {y1 - 0.14f, y1 - 0.05f, 0.45f, 0.8f};
    return s;
}

}  // namespace lap
