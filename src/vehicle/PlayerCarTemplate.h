#pragma once
// The player's car templates, built from a CarSpec: the body object (tag "Player") with
// its rigid body, two collider boxes, speed measurement and controller; four wheel
// colliders; the sixteen engine-sound objects "Clip (1)" ... "Clip (16)"; the ground
// probe (second circuit); camera anchors; and the low-poly visuals. The race scene's
// menu creates one of them at the start position (PlayMenuManager.playerPrefab).
#include "vehicle/CarSpec.h"

namespace lap {

class Scene;
class SceneObject;

enum class CarVariant {
    FirstCircuit,   // RearWheelDrive
    SecondCircuit,  // RearWheelDrive02 with its ground probe
};

// How high the car's origin stands above level ground when it rests on its wheels: the
// start position of a race puts the car's origin this far above the road.
float carOriginHeight(const CarSpec& spec);

class RigidBody;
class WheelCollider;

// What every car stands on: its rigid body with the body and cabin boxes, and four wheel
// colliders (front left, front right, rear left, rear right), from the spec. Shared by the
// player's cars and the opponents'.
struct CarChassis {
    RigidBody* body = nullptr;
    WheelCollider* wheels[4] = {};
};
CarChassis addCarChassis(SceneObject& car, const CarSpec& spec);

// Creates the car's template (and its visual wheel's template) in `scene`; returns the car.
SceneObject& buildPlayerCarTemplate(Scene& scene, const CarSpec& spec, CarVariant variant);

// The three cars of the game for one circuit, in GameManager.carSelected order.
std::vector<SceneObject*> buildPlayerCarTemplates(Scene& scene, CarVariant variant);

}  // namespace lap
