/*
 * Assembles a complete player car from a CarSpec as a template in the scene. The chassis comes
 * first, because the controller is then wired to its body and rear left wheel; sound sources,
 * camera anchors and visuals follow as children. The controller later looks the sound objects up
 * by name, so both sides take the names from contract::engineClipName(). addCarChassis() and
 * carOriginHeight() need nothing but the spec's numbers and serve any car.
 */
#include "vehicle/PlayerCarTemplate.h"

#include <algorithm>

#include "platform/audio/AudioSource.h"
#include "platform/audio/SoundBank.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/WheelCollider.h"
#include "state/SceneContract.h"
#include "track/RayCasts.h"
#include "vehicle/CarMeshes.h"
#include "vehicle/Cockpit.h"
#include "vehicle/RearWheelDrive.h"
#include "vehicle/RearWheelDrive02.h"
#include "vehicle/RigidbodyDynamics.h"

namespace lap {

namespace {

// Below a template the new object is a template too; below a live object, live.
SceneObject& child(SceneObject& parent, std::string_view name, const Vec3& local) {
    SceneObject& o = parent.scene()->create(std::string(name), &parent);
    o.transform().setLocalPosition(local);
    return o;
}

// Returns the concrete controller type, so the caller can go on to set fields that only one
// variant has.
template <class Controller>
Controller& addController(SceneObject& car, const CarSpec& s) {
    auto& c = car.addComponent<Controller>();
    c.maxAngle = s.maxAngle;
    c.maxTorque = s.maxTorque;
    return c;
}

}  // namespace

float carOriginHeight(const CarSpec& s) {
    float load = s.mass * 9.81f / 4.0f;
    // A spring below 1 counts as 1, which avoids dividing by zero, and a car too heavy for its
    // springs rests at extension 0 instead of a negative one.
    float extension = std::max(0.0f, s.suspensionDistance - load / std::max(s.spring, 1.0f));
    return -s.wheelTop + extension + s.wheelRadius;
}

CarChassis addCarChassis(SceneObject& car, const CarSpec& s) {
    CarChassis c;
    auto& rb = car.addComponent<RigidBody>();
    rb.mass = s.mass;
    rb.drag = s.drag;
    rb.angularDrag = s.angularDrag;
    c.body = &rb;
    // Two boxes on the same object as the rigid body: the first for the body, the second for the
    // cabin.
    for (auto [size, centre] :
         {std::pair{s.bodySize, s.bodyCenter}, std::pair{s.cabinSize, s.cabinCenter}}) {
        auto& box = car.addComponent<BoxCollider>();
        box.size = size;
        box.center = centre;
        box.friction = 0.3f;  // slides along barriers rather than sticking to them
    }
    // The order is fixed: buildPlayerCarTemplate() takes index 2 as the rear left wheel. Half the
    // track to either side puts left wheels at negative x.
    const struct {
        const char* name;
        float x, z;
    } spots[4] = {{"WheelFL", -0.5f * s.track, s.frontAxle},
                  {"WheelFR", 0.5f * s.track, s.frontAxle},
                  {"WheelRL", -0.5f * s.track, s.rearAxle},
                  {"WheelRR", 0.5f * s.track, s.rearAxle}};
    for (int i = 0; i < 4; ++i) {
        const auto& spot = spots[i];
        SceneObject& w = child(car, spot.name, Vec3(spot.x, s.wheelTop, spot.z));
        auto& wc = w.addComponent<WheelCollider>();
        wc.radius = s.wheelRadius;
        wc.suspensionDistance = s.suspensionDistance;
        wc.suspensionSpring = s.spring;
        wc.suspensionDamper = s.damper;
        // The same sign test that decides which wheels steer and which drive, so the spec's front
        // axle must lie at positive z and its rear axle at negative z.
        bool front = spot.z > 0;
        wc.forwardGrip = front ? s.frontGrip : s.rearGrip;
        wc.sidewaysGrip = front ? s.frontGrip : s.rearGrip;
        wc.peakSlipAngle = s.peakSlipAngle;
        wc.rollingResistance = s.rollingResistance;
        wc.forceAppPointDistance = s.forceAppPointDistance;
        c.wheels[i] = &wc;
    }
    return c;
}

SceneObject& buildPlayerCarTemplate(Scene& scene, const CarSpec& s, CarVariant variant) {
    CarMeshes meshes = makeCarMeshes(s);

    // The visual wheel, a template of its own: the controller copies it onto each wheel.
    SceneObject& wheelShape = scene.createTemplate("Wheel " + s.name);
    addWheelVisuals(wheelShape, meshes);

    SceneObject& car = scene.createTemplate("Car " + s.name);
    car.setTag(std::string(contract::kTagPlayer));
    CarChassis chassis = addCarChassis(car, s);
    RigidBody& rb = *chassis.body;
    WheelCollider* rearLeft = chassis.wheels[2];
    // Both variants' speedometer() requires this component on the car and throws or fails without
    // its speed.
    car.addComponent<RigidbodyDynamics>();

    // Points to whichever variant is built, so the fields they share are set once, after the
    // branch.
    PlayerCarController* controller;
    if (variant == CarVariant::FirstCircuit) {
        controller = &addController<RearWheelDrive>(car, s);
    } else {
        auto& c = addController<RearWheelDrive02>(car, s);
        // The second circuit's controller uses the body directly, for its centre of mass and its
        // push, so it must be set here.
        c.rb = &rb;
        c.PARACHUTE = s.parachute;
        c.centerMass = s.centerMass;
        // The probe under the middle of the car, inside its body box (rays ignore that).
        c.rayCasts =
            &child(car, "GroundProbe", Vec3(0, s.bodyCenter.y, 0)).addComponent<RayCasts>();
        controller = &c;
    }
    controller->wheelRear = rearLeft;
    controller->wheelShape = &wheelShape;

    // The engine layers; their clips come from the sound bank when there is one.
    const SoundBank* bank = scene.engine().service<SoundBank>();
    for (int n = 1; n <= contract::kEngineClipCount; ++n) {
        // The source is created even without a sound bank, because the controller's onCreate()
        // insists on finding every one of these objects.
        auto& src =
            child(car, contract::engineClipName(n), Vec3(0, 0, 1.2f)).addComponent<AudioSource>();
        // The controller starts the layers and from then on only changes pitch and volume, so they
        // have to repeat by themselves.
        src.loop = true;
        // Clip names count from 1, the bank's layers from 0.
        if (bank) src.clip = bank->clip(sounds::engineLayer(n - 1));
    }

    // Where the cameras look from and at.
    child(car, contract::kTargetToFollow, Vec3(0, 0.3f, 0.8f));
    // The chase view sits 6.2 behind and 1.55 above the car's origin, tilted by 9 degrees about
    // the right axis.
    SceneObject& chase = child(car, contract::kCamTP_Pos, Vec3(0, 1.55f, -6.2f));
    chase.transform().setLocalRotation(angleAxis(9, kRight));
    // The cockpit view looks from the driver's eyes, over a dash of its own.
    SceneObject& eyes = child(car, contract::kCamFP_Pos, driverEyes(s));
    addCockpit(car, s, eyes);

    addCarBodyVisuals(car, s, meshes);
    return car;
}

// The result keeps the order of playerCarSpecs(), which callers rely on to pick a car by index.
std::vector<SceneObject*> buildPlayerCarTemplates(Scene& scene, CarVariant variant) {
    std::vector<SceneObject*> cars;
    for (const CarSpec& s : playerCarSpecs())
        cars.push_back(&buildPlayerCarTemplate(scene, s, variant));
    return cars;
}

}  // namespace lap
