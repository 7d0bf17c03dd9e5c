/*
 * Builds a closed road mesh, trigger boxes and simple cars in an engine, then steers those cars.
 * centre() is the common reference: the mesh, the boxes, the starting places and the steering all
 * derive position and heading from it. The constructor does all the set-up, and drive() only sets
 * wheel inputs, so callers run it before each physics step or frame. The cars are held as plain
 * pointers to engine objects and are usable only while the engine keeps those.
 */
#pragma once
// A stand-in circuit for benchmarks: an oval road of about 800 m, 10 m wide, with raised
// kerbs and walls, tessellated to a given triangle count, plus checkpoint trigger boxes
// and five car-like bodies on four wheels that can be steered round it.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/WheelCollider.h"

namespace lap::bench {

struct RingCircuit {
    static constexpr float kRx = 150, kRz = 100;

    // An ellipse whose height rises and dips three times a lap by up to 2 m. The argument is the
    // ellipse's parameter, not the compass bearing from the middle.
    static Vec3 centre(float a) {
        return Vec3(kRx * std::cos(a), 2.0f * std::sin(3 * a), kRz * std::sin(a));
    }

    // About `triangles` triangles: cross sections of 11 points, walls at both edges.
    static MeshPtr mesh(int triangles) {
        auto m = std::make_shared<Mesh>();
        const float across[11] = {-9, -8, -6.5f, -5, -2.5f, 0, 2.5f, 5, 6.5f, 8, 9};
        const float height[11] = {3, 1.5f, 0.1f, 0.05f, 0, 0, 0, 0.05f, 0.1f, 1.5f, 3};
        // Each section adds ten quads, or 20 triangles, so 20,000 triangles need 1,000 sections.
        // The floor of 8 means never fewer than 160 triangles.
        int sections = std::max(8, triangles / 20);
        for (int i = 0; i < sections; ++i) {
            float a = 6.2831853f * float(i) / float(sections);
            Vec3 c = centre(a);
            Vec3 tangent = glm::normalize(centre(a + 1e-3f) - c);
            Vec3 side = glm::normalize(glm::cross(kUp, tangent));
            for (int k = 0; k < 11; ++k)
                m->positions.push_back(c + side * across[k] + Vec3(0, height[k], 0));
        }
        for (int i = 0; i < sections; ++i) {
            // The modulo joins the last section to the first and closes the ring without duplicate
            // vertices.
            uint32_t a = uint32_t(i * 11), b = uint32_t(((i + 1) % sections) * 11);
            // Each quad is split along the edge from b + k to a + k + 1, with both triangles wound
            // the same way.
            for (uint32_t k = 0; k < 10; ++k)
                for (uint32_t idx : {a + k, b + k, a + k + 1, a + k + 1, b + k, b + k + 1})
                    m->indices.push_back(idx);
        }
        return m;
    }

    struct Car {
        SceneObject* root;
        RigidBody* body;
        WheelCollider* wheels[4];
        float angle;  // where on the oval it drives
    };

    Engine& engine;
    std::vector<Car> cars;
    std::vector<SceneObject*> checkpoints;

    RingCircuit(Engine& e, int triangles, int carCount, int checkpointCount = 12) : engine(e) {
        // The benchmarks that build a circuit rely on this and do not install physics themselves.
        installPhysics(e);
        SceneObject& road = e.createObject("Circuit");
        road.addComponent<MeshCollider>().mesh = mesh(triangles);
        for (int i = 0; i < checkpointCount; ++i) {
            float a = 6.2831853f * float(i) / float(checkpointCount);
            SceneObject& cp = e.createObject("CP" + std::to_string(i));
            cp.transform().setPosition(centre(a) + Vec3(0, 2, 0));
            cp.transform().setRotation(lookRotation(centre(a + 1e-3f) - centre(a)));
            auto& box = cp.addComponent<BoxCollider>();
            // Spans the road and reaches from 1 m below the centre line to 5 m above it; as a
            // trigger it does not block the cars.
            box.size = Vec3(16, 6, 1);
            box.isTrigger = true;
        }
        for (int i = 0; i < carCount; ++i) {
            // Each car starts about 5 m behind the one before, on alternating sides of the centre
            // line, so the 4 m bodies do not overlap.
            float a = -0.05f * float(i);
            Car c{};
            c.angle = a;
            c.root = &e.createObject("Car" + std::to_string(i));
            Vec3 p = centre(a) + glm::normalize(glm::cross(kUp, centre(a + 1e-3f) - centre(a))) *
                                     (i % 2 ? 2.5f : -2.5f);
            c.root->transform().setPosition(p + Vec3(0, 0.7f, 0));
            c.root->transform().setRotation(lookRotation(centre(a + 1e-3f) - centre(a)));
            c.root->addComponent<BoxCollider>().size = Vec3(1.8f, 0.5f, 4.0f);
            c.body = &c.root->addComponent<RigidBody>();
            c.body->mass = 1200;
            c.body->drag = 0.1f;
            c.body->angularDrag = 1;
            const Vec3 spots[4] = {{-0.8f, -0.1f, 1.3f},
                                   {0.8f, -0.1f, 1.3f},
                                   {-0.8f, -0.1f, -1.3f},
                                   {0.8f, -0.1f, -1.3f}};
            for (int w = 0; w < 4; ++w) {
                SceneObject& wo = e.createObject("Wheel", c.root);
                wo.transform().setLocalPosition(spots[w]);
                c.wheels[w] = &wo.addComponent<WheelCollider>();
            }
            cars.push_back(c);
        }
    }

    // Steers every car at a point 15 m ahead on the centre line, full throttle to 14 m/s.
    void drive() {
        for (Car& c : cars) {
            Vec3 p = c.root->transform().position();
            // Dividing by the radii undoes the ellipse's stretch. At parameter 45 degrees the
            // point is about (106, 71), whose plain bearing is 34 degrees; the scaled one gives 45
            // back.
            float a = std::atan2(p.z / kRz, p.x / kRx);
            // 125 is the mean radius, so the step is 0.12 rad, or roughly 12 to 18 m depending on
            // the place.
            Vec3 target = centre(a + 15.0f / 125.0f);
            Vec3 local = c.root->transform().inverseTransformPoint(target);
            float steer = std::clamp(std::atan2(local.x, local.z) * 57.3f, -30.0f, 30.0f);
            float speed = glm::length(c.body->velocity());
            for (int w = 0; w < 4; ++w) {
                // Wheels 0 and 1 are the front pair and steer; 2 and 3 drive, and coast from 14
                // m/s upwards.
                c.wheels[w]->steerAngle = w < 2 ? steer : 0;
                c.wheels[w]->motorTorque = w >= 2 && speed < 14 ? 600.0f : 0.0f;
            }
        }
    }
};

}  // namespace lap::bench
