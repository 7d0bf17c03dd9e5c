#include "scenes/ui/MenuStage.h"

#include <cmath>

#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "state/SceneContract.h"

namespace lap {

MeshPtr cylinderMesh(float radius, float height, int sides) {
    auto m = std::make_shared<Mesh>();
    m->name = "Cylinder";
    auto add = [&](Vec3 p, Vec3 n, Vec2 uv) {
        m->positions.push_back(p);
        m->normals.push_back(n);
        m->uvs.push_back(uv);
        return uint32_t(m->positions.size() - 1);
    };
    // Top cap (facing up) and the side wall (facing out), each with its own normals.
    uint32_t centre = add({0, height, 0}, {0, 1, 0}, {0, 0});
    for (int i = 0; i <= sides; ++i) {
        float a = 6.2831853f * float(i) / float(sides);
        Vec3 dir(std::cos(a), 0, std::sin(a));
        add(dir * radius + Vec3(0, height, 0), {0, 1, 0}, {dir.x * radius, dir.z * radius});
    }
    for (int i = 0; i < sides; ++i) {
        // Counter-clockwise seen from above in a left-handed, y-up world.
        m->indices.insert(m->indices.end(),
                          {centre, centre + 2 + uint32_t(i), centre + 1 + uint32_t(i)});
    }
    uint32_t wall = uint32_t(m->positions.size());
    for (int i = 0; i <= sides; ++i) {
        float a = 6.2831853f * float(i) / float(sides);
        Vec3 dir(std::cos(a), 0, std::sin(a));
        float u = radius * a;
        add(dir * radius, dir, {u, 0});
        add(dir * radius + Vec3(0, height, 0), dir, {u, height});
    }
    for (int i = 0; i < sides; ++i) {
        uint32_t b0 = wall + 2 * uint32_t(i), t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
        m->indices.insert(m->indices.end(), {b0, t0, t1, b0, t1, b1});
    }
    m->revision = 1;
    return m;
}

namespace {

// One of the showroom's discs, its base `base` metres above its parent's origin.
void disc(Scene& scene, const char* name, SceneObject* parent, float radius, float height,
          int sides, float base, Color color, SurfaceKind surface) {
    SceneObject& o = scene.create(name, parent);
    auto& mesh = o.addComponent<MeshRenderer>();
    mesh.mesh = cylinderMesh(radius, height, sides);
    mesh.material.color = color;
    mesh.material.surface = surface;
    o.transform().setLocalPosition({0, base, 0});
}

}  // namespace

MenuStage buildMenuStage(Scene& scene) {
    MenuStage stage;
    // The camera stands a little to the left, so the car sits right of the main panel.
    SceneObject& cam = scene.create("MenuCamera");
    cam.setTag(std::string(contract::kTagMainCamera));
    auto& camera = cam.addComponent<Camera>();
    camera.fieldOfView = 38;
    camera.nearClip = 0.1f;
    camera.farClip = 200;
    camera.clearColor = {0.06f, 0.07f, 0.11f, 1};
    cam.transform().setPositionAndRotation({-1.4f, 1.6f, -8.1f}, fromEuler({8, 0, 0}));
    stage.camera = &cam;

    SceneObject& sun = scene.create("MenuSun");
    auto& light = sun.addComponent<DirectionalLight>();
    light.color = {1.0f, 0.93f, 0.84f, 1};
    light.intensity = 1.1f;
    light.ambient = {0.32f, 0.36f, 0.46f, 1};
    sun.transform().setRotation(fromEuler({42, -35, 0}));
    stage.sun = &sun;

    // The showroom floor, and the turntable's plinth on it.
    disc(scene, "ShowroomFloor", nullptr, 40, 0.01f, 64, -0.02f, {0.1f, 0.11f, 0.15f, 1},
         SurfaceKind::Plain);
    SceneObject& viewer = scene.create("CarViewer");
    stage.carViewer = &viewer.transform();
    disc(scene, "Turntable", &viewer, 2.7f, 0.16f, 72, -0.16f, {0.62f, 0.64f, 0.7f, 1},
         SurfaceKind::Chrome);
    // An accent ring round its edge, so the turning reads.
    disc(scene, "TurntableRing", &viewer, 2.78f, 0.1f, 72, -0.2f, {1.0f, 0.7f, 0.15f, 1},
         SurfaceKind::Emissive);
    return stage;
}

}  // namespace lap
