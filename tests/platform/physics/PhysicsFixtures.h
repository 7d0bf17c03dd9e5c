#pragma once
// Small physics scenes for tests: a floor, ramps, box bodies and a car-like body on
// four wheels, in an engine with physics installed and a headless host to step it.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/HeadlessHost.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/WheelCollider.h"

namespace lap::test {

// Records every trigger entry reported to its object.
class TriggerLog : public Cloneable<TriggerLog> {
public:
    std::vector<std::string> entered;
    void onTriggerEnter(Collider& other) override { entered.push_back(other.object().name()); }
};

struct PhysicsScene {
    Engine engine;
    PhysicsWorld& physics;
    HeadlessHost host;
    PhysicsScene() : physics(installPhysics(engine)), host(engine) {}

    SceneObject& object(const std::string& name, const Vec3& pos = Vec3(0.0f),
                        SceneObject* parent = nullptr) {
        SceneObject& o = engine.createObject(name, parent);
        if (parent)
            o.transform().setLocalPosition(pos);
        else
            o.transform().setPosition(pos);
        return o;
    }
    // A static box whose top face is at y = 0, `half` metres each way.
    SceneObject& floorBox(float half = 200.0f) {
        SceneObject& o = object("Floor", Vec3(0, -0.5f, 0));
        o.addComponent<BoxCollider>().size = Vec3(2 * half, 1, 2 * half);
        return o;
    }
    // A static mesh quad: a ramp rising along +z at `degrees` from `startZ`, `length` long.
    SceneObject& rampMesh(float degrees, float startZ = 0, float length = 40, float width = 20) {
        auto mesh = std::make_shared<Mesh>();
        float a = degrees * kDegToRad;
        Vec3 p0(-width / 2, 0, startZ), p1(width / 2, 0, startZ);
        Vec3 rise(0, std::sin(a) * length, std::cos(a) * length);
        mesh->positions = {p0, p1, p1 + rise, p0 + rise};
        mesh->indices = {0, 2, 1, 0, 3, 2};
        SceneObject& o = object("Ramp");
        o.addComponent<MeshCollider>().mesh = mesh;
        return o;
    }
    SceneObject& boxBody(const std::string& name, const Vec3& pos, const Vec3& size = Vec3(1.0f),
                         float mass = 1) {
        SceneObject& o = object(name, pos);
        o.addComponent<BoxCollider>().size = size;
        o.addComponent<RigidBody>().mass = mass;
        return o;
    }
    SceneObject& trigger(const std::string& name, const Vec3& pos, const Vec3& size) {
        SceneObject& o = object(name, pos);
        auto& box = o.addComponent<BoxCollider>();
        box.size = size;
        box.isTrigger = true;
        o.addComponent<TriggerLog>();
        return o;
    }

    // A 1200 kg car-like body: a 1.8 x 0.5 x 4 m box on four wheels of radius 0.3 at
    // (+-0.8, -0.1, +-1.3), resting about 0.6 m above the ground at `pos`.
    struct Car {
        SceneObject* root = nullptr;
        RigidBody* body = nullptr;
        WheelCollider* wheels[4] = {};  // front left, front right, rear left, rear right
    };
    Car car(const Vec3& pos, float headingDegrees = 0) {
        Car c;
        c.root = &object("Car", pos);
        c.root->transform().setRotation(angleAxis(headingDegrees, kUp));
        c.root->addComponent<BoxCollider>().size = Vec3(1.8f, 0.5f, 4.0f);
        c.body = &c.root->addComponent<RigidBody>();
        c.body->mass = 1200;
        c.body->drag = 0.1f;
        c.body->angularDrag = 1.0f;
        const Vec3 spots[4] = {
            {-0.8f, -0.1f, 1.3f}, {0.8f, -0.1f, 1.3f}, {-0.8f, -0.1f, -1.3f}, {0.8f, -0.1f, -1.3f}};
        for (int i = 0; i < 4; ++i) {
            SceneObject& w = object("Wheel" + std::to_string(i), spots[i], c.root);
            c.wheels[i] = &w.addComponent<WheelCollider>();
            c.wheels[i]->suspensionSpring = 35000;
            c.wheels[i]->suspensionDamper = 3000;
        }
        return c;
    }

    void steps(int n) {
        int64_t target = engine.time().physicsSteps() + n;
        while (engine.time().physicsSteps() < target) host.frame();
    }
    void seconds(double s) { host.runSeconds(s); }
};

}  // namespace lap::test
