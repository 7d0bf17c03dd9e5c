#pragma once
// The car templates of the race scenes, built from the car data: the player's three cars
// (one per GameManager.carSelected) with the controller of the circuit's variant, and the
// opponents' cars with their driver.
#include "platform/core/Math.h"

namespace lap {

class Scene;
class SceneObject;
class Transform;

// A template (never updated until copied) of player car `car` (0..2) for circuit 2 or 3.
SceneObject& buildPlayerCarTemplate(Scene& scene, int car, int circuitNumber);

// A live opponent car for opponent number 1..4 on circuit 2 or 3, driving along `path`,
// standing on its wheels on the ground at `position` facing `rotation`.
SceneObject& buildOpponentCar(Scene& scene, int number, int circuitNumber, Transform& path,
                              const Vec3& position, const Quat& rotation);

// The menu's display model of player car `car` (0..2) under `parent`: the same body and
// wheels the race uses, standing on its wheels on the parent's origin.
SceneObject& buildCarPreview(Scene& scene, int car, SceneObject& parent);

// How high above the road the start position must be for the player's cars to stand on
// their wheels (the highest of the three).
float playerStartHeight();
// Reads both car lists now (once); throws AssetError or DataFileError.
void readCarData();

}  // namespace lap
