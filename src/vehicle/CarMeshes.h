#pragma once
// Low-poly meshes of a player car, generated from its spec: the painted body, the glass
// house, dark trim (bumpers, sills, grille), head and tail lights, and one wheel (tyre
// with its rim on the -x face, as a left wheel sees it; right wheels are mirrored).
#include "platform/render/Mesh.h"
#include "vehicle/CarSpec.h"

namespace lap {

class SceneObject;

struct CarMeshes {
    MeshPtr body, glass, trim, headLights, tailLights;
    MeshPtr tyre, rim;
};

CarMeshes makeCarMeshes(const CarSpec& spec);

// The car's visible parts as children of `parent` (body, glass, trim and lights), for the
// car template and for menu previews. Wheels are not included.
void addCarBodyVisuals(SceneObject& parent, const CarSpec& spec, const CarMeshes& meshes);
// A wheel's visible parts (tyre and rim) on `wheel` and a child of it.
void addWheelVisuals(SceneObject& wheel, const CarMeshes& meshes);

}  // namespace lap
