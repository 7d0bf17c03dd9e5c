#pragma once
// The main menu's 3D part: a camera (tag "MainCamera") framing a turntable on a showroom
// floor, lit by a low sun. The preview cars stand on the turntable; the renderer draws
// all this behind the menu's panels.
#include "platform/core/SceneObject.h"
#include "platform/render/Mesh.h"

namespace lap {

class Scene;

struct MenuStage {
    Ref<SceneObject> camera;
    Ref<SceneObject> sun;
    Ref<Transform> carViewer;  // the turntable: the preview models go under it
};

// A closed cylinder (a disc of `height`), centred on the origin, base at y = 0.
MeshPtr cylinderMesh(float radius, float height, int sides);

MenuStage buildMenuStage(Scene& scene);

}  // namespace lap
