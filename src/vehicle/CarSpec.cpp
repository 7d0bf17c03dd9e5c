#include "vehicle/CarSpec.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"

namespace lap {

namespace {

using nlohmann::json;

void read(const json& j, const char* key, float& v) {
    if (j.contains(key)) v = j.at(key).get<float>();
}
void read(const json& j, const char* key, Vec3& v) {
    if (!j.contains(key)) return;
    const json& a = j.at(key);
    v = Vec3(a.at(0).get<float>(), a.at(1).get<float>(), a.at(2).get<float>());
}
void read(const json& j, const char* key, Color& c) {
    if (!j.contains(key)) return;
    const json& a = j.at(key);
    c = Color{a.at(0).get<float>(), a.at(1).get<float>(), a.at(2).get<float>(), 1};
}

CarSpec parse(const json& j) {
    CarSpec s;
    s.name = j.at("name").get<std::string>();
    if (j.contains("shape")) s.shape = j.at("shape").get<std::string>();
    read(j, "paint", s.paint);
    read(j, "trim", s.trim);
    const json& body = j.at("body");
    read(body, "mass", s.mass);
    read(body, "drag", s.drag);
    read(body, "angularDrag", s.angularDrag);
    read(body, "size", s.bodySize);
    read(body, "center", s.bodyCenter);
    read(body, "cabinSize", s.cabinSize);
    read(body, "cabinCenter", s.cabinCenter);
    const json& w = j.at("wheels");
    read(w, "radius", s.wheelRadius);
    read(w, "width", s.wheelWidth);
    read(w, "track", s.track);
    read(w, "frontAxle", s.frontAxle);
    read(w, "rearAxle", s.rearAxle);
    read(w, "top", s.wheelTop);
    read(w, "suspensionDistance", s.suspensionDistance);
    read(w, "spring", s.spring);
    read(w, "damper", s.damper);
    read(w, "frontGrip", s.frontGrip);
    read(w, "rearGrip", s.rearGrip);
    read(w, "peakSlipAngle", s.peakSlipAngle);
    read(w, "rollingResistance", s.rollingResistance);
    read(w, "forceAppPointDistance", s.forceAppPointDistance);
    const json& c = j.at("controller");
    read(c, "maxAngle", s.maxAngle);
    read(c, "maxTorque", s.maxTorque);
    read(c, "PARACHUTE", s.parachute);
    read(c, "centerMass", s.centerMass);
    return s;
}

}  // namespace

std::vector<CarSpec> loadCarSpecs(const std::string& path) {
    std::vector<CarSpec> out;
    std::ifstream in(path);
    if (!in) {
        log::error("car list '" + path + "' cannot be read");
        return out;
    }
    try {
        json doc = json::parse(in);
        for (const json& car : doc.at("cars")) out.push_back(parse(car));
    } catch (const std::exception& e) {
        log::error("car list '" + path + "' is malformed: " + e.what());
        out.clear();
    }
    return out;
}

const std::vector<CarSpec>& playerCarSpecs() {
    static const std::vector<CarSpec> specs =
        loadCarSpecs(std::string(LAPLINE_ASSET_DIR) + "/cars.json");
    return specs;
}

}  // namespace lap
