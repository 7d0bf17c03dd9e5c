/*
 * Turns the car data into scene objects: templates of the player's cars, a display model for the
 * menu and live opponents with a driver. The opponents' file is parsed on first use and kept, so
 * readCarData can run before any scene is built and bring a bad file to light early. The preview
 * and the opponents get their looks from the same mesh and visuals helpers. Where a circuit number
 * comes in, kCircuit02 selects the second variant and any other number the first.
 */
#include "scenes/CarTemplates.h"

#include <algorithm>

#include "opponents/AIWheelRearDrive.h"
#include "opponents/AIWheelRearDrive02.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SoundBank.h"
#include "platform/core/AssetDir.h"
#include "platform/core/Engine.h"
#include "platform/core/JsonLines.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/WheelCollider.h"
#include "state/SceneContract.h"
#include "track/RayCasts.h"
#include "vehicle/AirDrag.h"
#include "vehicle/CarMeshes.h"
#include "vehicle/CarShape.h"
#include "vehicle/CarSpec.h"
#include "vehicle/PlayerCarTemplate.h"

namespace lap {

namespace {

struct DriverValues {
    float maxTorque = 175, extraForce = 10000, airDrag = 0, engineVolume = 0.35f;
    float centerMass = -0.64f, sensibilityCheckP = 8;
};

struct OpponentData {
    std::vector<CarSpec> cars;
    DriverValues first, second;
};

// Both sections go through the same fields, though buildOpponentCar uses extraForce only on the
// first circuit, and centerMass and sensibilityCheckP only on the second. A new field needs its
// name in onlyKnown as well as its own num call with a range.
DriverValues readDriver(const JsonFields& top, const char* key) {
    DriverValues v;
    JsonFields o = top.child(key);
    o.onlyKnown(
        {"maxTorque", "extraForce", "airDrag", "engineVolume", "centerMass", "sensibilityCheckP"});
    v.maxTorque = o.num("maxTorque", 0, 1e5f, v.maxTorque);
    v.extraForce = o.num("extraForce", 0, 1e6f, v.extraForce);
    v.airDrag = o.num("airDrag", 0, 1e4f, v.airDrag);
    v.engineVolume = o.num("engineVolume", 0, 1, v.engineVolume);
    v.centerMass = o.num("centerMass", -5, 5, v.centerMass);
    v.sensibilityCheckP = o.num("sensibilityCheckP", 0, 100, v.sensibilityCheckP);
    return v;
}

// The opponents' cars and both drivers' values, from one reading of the file.
const OpponentData& opponentData() {
    // A function-local static is initialised once, even when several threads call. If the reading
    // throws, it stays uninitialised and the next call tries again.
    static const OpponentData data = [] {
        std::string path = assetPath("opponents.json");
        JsonWithLines doc = parseDataFile(readAssetFile(path), "opponents.json");
        JsonFields top(doc, "opponents.json");
        top.onlyKnown({"comment", "cars", "first", "second"});
        OpponentData d;
        d.cars = readCarSpecs(top, 4);
        d.first = readDriver(top, "first");
        d.second = readDriver(top, "second");
        return d;
    }();
    return data;
}

}  // namespace

SceneObject& buildPlayerCarTemplate(Scene& scene, int car, int circuitNumber) {
    const auto& specs = playerCarSpecs();
    const CarSpec& spec = specs.at(size_t(car));
    return buildPlayerCarTemplate(scene, spec,
                                  circuitNumber == contract::kCircuit02 ? CarVariant::SecondCircuit
                                                                        : CarVariant::FirstCircuit);
}

SceneObject& buildCarPreview(Scene& scene, int car, SceneObject& parent) {
    const CarSpec& s = playerCarSpecs().at(size_t(car));
    CarMeshes meshes = makeCarMeshes(s);
    SceneObject& model = scene.create("Preview " + s.name, &parent);
    float height = carOriginHeight(s);
    model.transform().setLocalPosition({0, height, 0});
    addCarBodyVisuals(model, s, meshes);
    // Relative to the model's origin, which is raised by height: with a wheel radius of 0.3 and a
    // height of 0.5 this gives -0.2, so the wheel's centre ends up 0.3 above the ground and the
    // tyre just touches it.
    float wheelY = s.wheelRadius - height;
    for (float x : {-0.5f * s.track, 0.5f * s.track})
        for (float z : {s.frontAxle, s.rearAxle}) {
            SceneObject& w = scene.create("Wheel", &model);
            w.transform().setLocalPosition({x, wheelY, z});
            if (x > 0) w.transform().setLocalScale({-1, 1, 1});  // right-hand wheels are mirrored
            addWheelVisuals(w, meshes);
        }
    return model;
}

void readCarData() {
    playerCarSpecs();
    opponentData();
    carShapes();
}

float playerStartHeight() {
    float h = 0;
    // One start height serves whichever car is chosen, so the highest wins: origins at 0.40, 0.45
    // and 0.42 give 0.47 with the margin, and the lowest car starts 0.07 above its own standing
    // height.
    for (const CarSpec& s : playerCarSpecs()) h = std::max(h, carOriginHeight(s));
    return h + 0.02f;
}

SceneObject& buildOpponentCar(Scene& scene, int number, int circuitNumber, Transform& path,
                              const Vec3& position, const Quat& rotation) {
    const OpponentData& data = opponentData();
    // Opponent numbers count from 1, the list from 0. Number 0 becomes a huge unsigned index, so
    // at() throws before the tag lookup below uses the number.
    const CarSpec& s = data.cars.at(size_t(number - 1));
    bool second = circuitNumber == contract::kCircuit02;
    const DriverValues& dv = second ? data.second : data.first;
    CarMeshes meshes = makeCarMeshes(s);

    SceneObject& wheelShape = scene.createTemplate("Wheel " + s.name);
    addWheelVisuals(wheelShape, meshes);

    SceneObject& car = scene.create(s.name);
    car.setTag(std::string(contract::kCarTags[number]));
    // The lift is rotated with the car, so on sloping ground it goes along the car's own up
    // direction and not the world's.
    car.transform().setPositionAndRotation(
        position + rotation * Vec3(0, carOriginHeight(s) + 0.02f, 0), rotation);
    CarChassis chassis = addCarChassis(car, s);
    RigidBody& rb = *chassis.body;
    WheelCollider* rear = chassis.wheels[2];
    car.addComponent<AirDrag>().coefficient = dv.airDrag;

    auto& sound = scene.create("EngineSound", &car).addComponent<AudioSource>();
    sound.loop = true;
    sound.setVolume(dv.engineVolume);
    const SoundBank* bank = scene.engine().service<SoundBank>();

    // Takes the drivers' common base, so both variants get the same wiring; what only one of them
    // needs is set in its branch below.
    auto configure = [&](OpponentDriver& d) {
        d.wheelRear = rear;
        d.maxAngle = s.maxAngle;
        d.maxTorque = dv.maxTorque;
        d.wheelShape = &wheelShape;
        d.carSound = &sound;
        // Without a sound bank the driver's clips are left as they were and the car is still
        // built.
        if (bank) {
            d.ralenti = bank->clip(sounds::kRalenti);
            d.maxSpeed = bank->clip(sounds::kMaxSpeed);
        }
        d.path = &path;
        d.carNumber = number;
    };
    if (second) {
        auto& d = car.addComponent<AIWheelRearDrive02>();
        configure(d);
        d.rb = &rb;
        d.centerMass = dv.centerMass;
        d.sensibilityCheckP = dv.sensibilityCheckP;
        SceneObject& probe = scene.create("GroundProbe", &car);
        probe.transform().setLocalPosition({0, s.bodyCenter.y, 0});
        d.rayCasts = &probe.addComponent<RayCasts>();
    } else {
        auto& d = car.addComponent<AIWheelRearDrive>();
        configure(d);
        d.extraForce = dv.extraForce;
    }
    addCarBodyVisuals(car, s, meshes);
    return car;
}

}  // namespace lap
