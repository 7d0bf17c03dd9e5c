#pragma once
// A headless test track for the player's car: physics, the input service, the race
// objects the controller looks up ("ENVIRONMENT", "CANVAS", "GAMEMANAGER", kept idle),
// a large flat ground and optional ramps, and a car made from a template.
#include <cmath>
#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/HeadlessHost.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "race/ScenePlayManager.h"
#include "screens/PlayMenuManager.h"
#include "state/GameManager.h"
#include "state/SceneContract.h"
#include "vehicle/PlayerCarTemplate.h"
#include "vehicle/RearWheelDrive.h"
#include "vehicle/RearWheelDrive02.h"

namespace lap::test {

struct CarTrack {
    Engine engine;
    HeadlessHost host{engine};
    PhysicsWorld& physics = installPhysics(engine);
    std::shared_ptr<Input> input = std::make_shared<Input>();
    ScenePlayManager* spm = nullptr;
    PlayMenuManager* menu = nullptr;
    GameManager* game = nullptr;
    SceneObject* car = nullptr;

    CarTrack() {
        engine.setService<Input>(input);
        // The race objects, switched off: only their flags are read here.
        SceneObject& gm = engine.createObject(std::string(contract::kGameManagerObject));
        game = &gm.addComponent<GameManager>();
        game->setEnabled(false);
        GameManager::GM = game;
        SceneObject& canvas = engine.createObject(std::string(contract::kCanvas));
        menu = &canvas.addComponent<PlayMenuManager>();
        menu->setEnabled(false);
        SceneObject& env = engine.createObject(std::string(contract::kEnvironment));
        spm = &env.addComponent<ScenePlayManager>();
        spm->setEnabled(false);
        SceneObject& ground = engine.createObject("Ground");
        ground.transform().setPosition(Vec3(0, -0.5f, 0));
        ground.addComponent<BoxCollider>().size = Vec3(3000, 1, 3000);
    }

    // A ramp rising along +z at `degrees`, from z = startZ for `length` metres, 30 m wide.
    void ramp(float degrees, float startZ, float length) {
        auto mesh = std::make_shared<Mesh>();
        float a = degrees * kDegToRad;
        Vec3 p0(-15, 0, startZ), p1(15, 0, startZ);
        Vec3 rise(0, std::sin(a) * length, std::cos(a) * length);
        Vec3 top(0, 0, 60);  // a level top
        mesh->positions = {p0, p1, p1 + rise, p0 + rise, p1 + rise + top, p0 + rise + top};
        mesh->indices = {0, 2, 1, 0, 3, 2, 3, 4, 2, 3, 5, 4};
        engine.createObject("Ramp").addComponent<MeshCollider>().mesh = mesh;
    }

    SceneObject& spawn(const CarSpec& spec, CarVariant variant, const Vec3& at = Vec3(0.0f),
                       float heading = 0) {
        SceneObject& tpl = buildPlayerCarTemplate(engine.activeScene(), spec, variant);
        car = &engine.instantiate(tpl, at + Vec3(0, carOriginHeight(spec), 0),
                                  angleAxis(heading, kUp));
        return *car;
    }

    void throttle(float v) { input->device.setAxis(contract::kAxisVertical, v); }
    void steer(float h) { input->device.setAxis(contract::kAxisHorizontal, h); }
    void seconds(double s) { host.runSeconds(s); }

    RigidBody& body() const { return *car->getComponent<RigidBody>(); }
    float speed() const { return glm::length(body().velocity()); }
    float forwardSpeed() const { return glm::dot(body().velocity(), car->transform().forward()); }
    float speedOnKmh() const {
        if (auto* a = car->getComponent<RearWheelDrive>()) return a->speedOnKmh;
        return car->getComponent<RearWheelDrive02>()->speedOnKmh;
    }
    float heading() const {
        Vec3 f = car->transform().forward();
        return std::atan2(f.x, f.z) * kRadToDeg;
    }
};

}  // namespace lap::test
