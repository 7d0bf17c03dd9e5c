#include "vehicle/Cockpit.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RearView.h"
#include "vehicle/CarShape.h"
#include "vehicle/CarSpec.h"

namespace lap {

namespace {

constexpr float kPi = 3.14159265358979f;

SceneObject& part(SceneObject& parent, const char* name, const MeshPtr& mesh, const Material& m,
                  const Vec3& at = Vec3(0)) {
    SceneObject& o = parent.engine().createObject(name, &parent);
    o.transform().setLocalPosition(at);
    auto& r = o.addComponent<MeshRenderer>();
    r.mesh = mesh;
    r.material = m;
    r.material.castsShadow = false;
    return o;
}

// A strip between two points, `width` across and `depth` thick, turned to face `facing`.
void strip(MeshBuilder& b, const Vec3& from, const Vec3& to, float width, float depth,
           const Vec3& facing) {
    Vec3 along = to - from;
    float len = glm::length(along);
    if (len < 1e-4f) return;
    Vec3 z = along / len;
    Vec3 x = glm::normalize(glm::cross(facing, z));
    Vec3 y = glm::cross(z, x);
    Quat q = glm::quat_cast(glm::mat3(x, y, z));
    b.box(0.5f * (from + to), {width, depth, len}, q);
}

}  // namespace

Vec3 driverEyes(const CarSpec& s) {
    CarShape shape = shapeOf(s);
    const auto& c = shape.cabin;
    float hx = 0.5f * s.bodySize.x * c.baseWidth;
    float y = c.belt + 0.66f * (c.roof - c.belt);
    float z = c.topFront - 0.05f - 0.25f * (c.baseFront - c.topFront);
    return {-0.42f * hx, y, z};
}

namespace {

// What every part of the interior is measured from.
struct Interior {
    CarShape shape;
    const CarShape::Cabin& c;
    float bw, tw;  // half widths of the cabin at the belt and at the roof
    Vec3 eye;
    Color dark, trim;
    float dashBack;  // the back face of the dash, towards the driver
    float gaugeY, gaugeZ;
    explicit Interior(const CarSpec& s)
        : shape(shapeOf(s)),
          c(shape.cabin),
          bw(0.5f * s.bodySize.x * c.baseWidth),
          tw(0.5f * s.bodySize.x * c.topWidth),
          eye(driverEyes(s)),
          dark{0.1f, 0.1f, 0.11f, 1},
          trim{s.trim.r * 0.5f + 0.05f, s.trim.g * 0.5f + 0.05f, s.trim.b * 0.5f + 0.05f, 1},
          dashBack(eye.z + 0.55f),
          gaugeY(c.belt + 0.085f),
          gaugeZ(dashBack - 0.005f) {}
};

// Half the width and height of the mirror's glass.
constexpr Vec2 kMirrorHalf{0.07f, 0.021f};

// The point on the inside of the windscreen at height `y` (between the belt and the roof)
// across at `x`.
Vec3 windscreenAt(const Interior& in, float y, float x) {
    const auto& c = in.c;
    float t = std::clamp((c.roof - y) / (c.roof - c.belt), 0.0f, 1.0f);
    return {x, y, c.topFront + t * (c.baseFront - c.topFront) - 0.01f};
}

const Material kPlainWhite{.color = {1, 1, 1, 1}, .surface = SurfaceKind::Plain};

// The dash: a shelf under the windscreen and a hood over the gauges, with the gauge faces
// in front of the driver, set into the dash's back.
void addDash(SceneObject& inside, const Interior& in) {
    const auto& c = in.c;
    MeshBuilder dash;
    const float dashZ = c.baseFront - 0.12f;
    dash.color(in.dark).box({0, c.belt - 0.02f, 0.5f * (dashZ + in.dashBack)},
                            {2 * in.bw - 0.06f, 0.14f, dashZ - in.dashBack});
    dash.color(in.trim).box({in.eye.x, c.belt + 0.17f, in.dashBack + 0.08f}, {0.44f, 0.04f, 0.2f});
    dash.color(in.dark).box({in.eye.x, c.belt + 0.08f, in.dashBack + 0.06f}, {0.44f, 0.16f, 0.12f});
    MeshBuilder faces;
    for (float gx : {in.eye.x - 0.1f, in.eye.x + 0.1f}) {
        // A disc facing the driver (-z): a cylinder along x turned a quarter round y.
        MeshBuilder d;
        d.color({0.93f, 0.93f, 0.9f, 1}).cylinderX({0, 0, 0}, 0.072f, 0.012f, 16);
        faces.append(d.mesh(), glm::translate(Mat4(1.0f), Vec3(gx, in.gaugeY, in.gaugeZ)) *
                                   glm::mat4_cast(glm::angleAxis(0.5f * kPi, Vec3(0, 1, 0))));
        MeshBuilder rim;
        rim.color(in.dark).cylinderX({0, 0, 0}, 0.085f, 0.02f, 16);
        faces.append(rim.mesh(),
                     glm::translate(Mat4(1.0f), Vec3(gx, in.gaugeY, in.gaugeZ + 0.008f)) *
                         glm::mat4_cast(glm::angleAxis(0.5f * kPi, Vec3(0, 1, 0))));
    }
    part(inside, "Dash", dash.build("cockpit dash"), kPlainWhite);
    part(inside, "Gauges", faces.build("cockpit gauges"), kPlainWhite);
}

// Pillars and the headlining from inside, door tops along the belt, and the rear-view
// mirror's housing on its stalk from the windscreen.
void addShell(SceneObject& inside, const Interior& in, const Vec3& mirror) {
    const auto& c = in.c;
    const float bw = in.bw, tw = in.tw;
    MeshBuilder shell;
    shell.color(in.trim);
    const Vec3 fl(-bw, c.belt, c.baseFront), fr(bw, c.belt, c.baseFront),
        tfl(-tw, c.roof, c.topFront), tfr(tw, c.roof, c.topFront), rl(-bw, c.belt, c.baseRear),
        tl(-tw, c.roof, c.topRear), rr(bw, c.belt, c.baseRear), tr(tw, c.roof, c.topRear);
    strip(shell, fl + Vec3(0.03f, 0, -0.02f), tfl + Vec3(0.03f, -0.02f, -0.02f), 0.05f, 0.03f,
          Vec3(1, 0, -0.3f));
    strip(shell, fr + Vec3(-0.03f, 0, -0.02f), tfr + Vec3(-0.03f, -0.02f, -0.02f), 0.05f, 0.03f,
          Vec3(-1, 0, -0.3f));
    strip(shell, rl + Vec3(0.04f, 0, 0.03f), tl + Vec3(0.04f, -0.02f, 0.03f), 0.14f, 0.03f,
          Vec3(1, 0, 0.3f));
    strip(shell, rr + Vec3(-0.04f, 0, 0.03f), tr + Vec3(-0.04f, -0.02f, 0.03f), 0.14f, 0.03f,
          Vec3(-1, 0, 0.3f));
    strip(shell, tfl + Vec3(0.02f, -0.03f, -0.03f), tfr + Vec3(-0.02f, -0.03f, -0.03f), 0.07f,
          0.03f, Vec3(0, -1, -0.3f));
    for (float side : {-1.0f, 1.0f})
        strip(shell, Vec3(side * (bw - 0.04f), c.belt + 0.02f, c.baseFront - 0.1f),
              Vec3(side * (bw - 0.04f), c.belt + 0.02f, c.baseRear + 0.2f), 0.1f, 0.05f,
              Vec3(-side, 0.3f, 0));
    // Headlining: the roof seen from below.
    shell.color({0.55f, 0.55f, 0.57f, 1})
        .quadFacing({-tw + 0.02f, c.roof - 0.02f, c.topRear},
                    {tw - 0.02f, c.roof - 0.02f, c.topRear},
                    {tw - 0.02f, c.roof - 0.02f, c.topFront},
                    {-tw + 0.02f, c.roof - 0.02f, c.topFront}, Vec3(0, -1, 0));
    shell.color(in.dark);
    strip(shell, mirror + Vec3(0, 0.01f, 0.01f), windscreenAt(in, mirror.y + 0.04f, mirror.x),
          0.018f, 0.014f, Vec3(0, 0, -1));
    shell.box(mirror, {2 * kMirrorHalf.x + 0.02f, 2 * kMirrorHalf.y + 0.016f, 0.03f});
    part(inside, "Shell", shell.build("cockpit shell"), kPlainWhite);
}

// The mirror's glass and the camera behind it, looking back over the boot: the glass
// shows what it sees, left and right swapped as in a mirror (u runs from the right edge).
RearView& addMirror(SceneObject& inside, const Interior& in, const Vec3& mirror) {
    const float hx = kMirrorHalf.x, hy = kMirrorHalf.y;
    const Vec3 bl = mirror + Vec3(-hx, -hy, -0.016f), br = mirror + Vec3(hx, -hy, -0.016f),
               tr = mirror + Vec3(hx, hy, -0.016f), tl = mirror + Vec3(-hx, hy, -0.016f);
    MeshBuilder glass;
    glass.color({1, 1, 1, 1})
        .triangleFacing(bl, br, tr, Vec3(0, 0, -1), {1, 0}, {0, 0}, {0, 1})
        .triangleFacing(bl, tr, tl, Vec3(0, 0, -1), {1, 0}, {0, 1}, {1, 1});
    part(inside, "Mirror", glass.build("cockpit mirror"),
         {.color = {1, 1, 1, 1}, .surface = SurfaceKind::Mirror});
    SceneObject& eye = inside.engine().createObject("RearView", &inside);
    eye.transform().setLocalPosition(mirror);
    eye.transform().setLocalRotation(glm::angleAxis(kPi, Vec3(0, 1, 0)));
    auto& view = eye.addComponent<RearView>();
    view.aspect = hx / hy;
    // The near plane just past the car's own tail (and a wing over it).
    float tail = mirror.z;
    for (const auto* line : {&in.shape.top, &in.shape.bottom})
        for (const Vec2& p : *line) tail = std::min(tail, p.x);
    view.nearClip = std::max(0.5f, mirror.z - tail + 0.3f);
    view.setEnabled(false);  // on only while the driver's seat is the view
    return view;
}

// A needle turning about its gauge's centre (local z towards the driver).
Transform& addNeedle(SceneObject& inside, const Interior& in, const char* name, float gx) {
    MeshBuilder n;
    n.color({0.95f, 0.3f, 0.05f, 1}).box({0, 0.03f, 0}, {0.008f, 0.06f, 0.004f});
    return part(inside, name, n.build(name),
                {.color = {1, 1, 1, 1}, .surface = SurfaceKind::Emissive},
                Vec3(gx, in.gaugeY, in.gaugeZ - 0.012f))
        .transform();
}

// The steering wheel: a ring of segments and three spokes, leaning back towards the
// driver; it turns about its own z.
Transform& addSteeringWheel(SceneObject& inside, const Interior& in) {
    MeshBuilder wheel;
    wheel.color(in.dark);
    const float r = 0.15f;
    const int n = 14;
    for (int k = 0; k < n; ++k) {
        float a0 = 2 * kPi * float(k) / float(n), a1 = 2 * kPi * float(k + 1) / float(n);
        Vec3 p(r * std::cos(a0), r * std::sin(a0), 0), q(r * std::cos(a1), r * std::sin(a1), 0);
        strip(wheel, p, q, 0.03f, 0.03f, Vec3(0, 0, -1));
    }
    for (float a : {0.0f, kPi, 1.5f * kPi})
        strip(wheel, Vec3(0), Vec3(r * std::cos(a), r * std::sin(a), 0), 0.03f, 0.015f,
              Vec3(0, 0, -1));
    wheel.color(in.trim).box(Vec3(0), {0.07f, 0.07f, 0.04f});
    SceneObject& column = inside.engine().createObject("SteeringColumn", &inside);
    column.transform().setLocalPosition({in.eye.x, in.c.belt - 0.01f, in.dashBack - 0.06f});
    column.transform().setLocalRotation(glm::angleAxis(-0.35f, Vec3(1, 0, 0)));
    return part(column, "SteeringWheel", wheel.build("steering wheel"), kPlainWhite).transform();
}

}  // namespace

Cockpit& addCockpit(SceneObject& car, const CarSpec& s, SceneObject& eyes) {
    const Interior in(s);
    SceneObject& inside = car.engine().createObject("Cockpit", &car);
    addDash(inside, in);
    // The mirror a little above the driver's eyes and to their right, on a stalk from the
    // inside of the windscreen, so it sits in view (the screen's top edge is too close
    // over the driver's head to hang it from there).
    const float mirrorY = in.eye.y + 0.025f;
    const Vec3 onGlass = windscreenAt(in, mirrorY, 0);
    const Vec3 mirror(in.eye.x + 0.2f, mirrorY, onGlass.z - 0.05f);
    addShell(inside, in, mirror);
    RearView& rearView = addMirror(inside, in, mirror);
    Transform& speed = addNeedle(inside, in, "SpeedNeedle", in.eye.x - 0.1f);
    Transform& revs = addNeedle(inside, in, "RevNeedle", in.eye.x + 0.1f);
    Transform& wheel = addSteeringWheel(inside, in);

    auto& cockpit = car.addComponent<Cockpit>();
    cockpit.interior = &inside;
    cockpit.eyes = &eyes.transform();
    cockpit.steeringWheel = &wheel;
    cockpit.speedNeedle = &speed;
    cockpit.revNeedle = &revs;
    cockpit.rearView = &rearView;
    return cockpit;
}

void Cockpit::onPreRender() {
    if (!interior) return;
    if (!frontWheel)
        for (WheelCollider* w : object().getComponentsInChildren<WheelCollider>())
            if (w->transform().localPosition().z > 0) {
                frontWheel = w;
                break;
            }
    SceneObject* cam = engine().mainCamera();
    bool seated =
        cam && eyes && glm::length(cam->transform().position() - eyes->position()) < 0.05f;
    // The interior's parts change only when the camera takes or leaves the seat.
    if (int(seated) != seatedShown_) {
        seatedShown_ = int(seated);
        for (MeshRenderer* r : interior->getComponentsInChildren<MeshRenderer>(true))
            r->visible = seated;
    }
    if (rearView && rearView->enabled() != seated) rearView->setEnabled(seated);
    if (Camera* c = cam ? cam->getComponent<Camera>() : nullptr) {
        if (outsideNear_ < 0) outsideNear_ = c->nearClip;
        c->nearClip = seated ? nearClip : outsideNear_;
    }
    if (!seated) return;
    if (frontWheel && steeringWheel)
        steeringWheel->setLocalRotation(
            glm::angleAxis(-wheelTurns * frontWheel->steerAngle * kPi / 180, Vec3(0, 0, 1)));
    // Needles sweep 270 degrees from lower left, clockwise as seen by the driver.
    auto sweep = [](float share) {
        return glm::angleAxis((0.75f - 1.5f * std::clamp(share, 0.0f, 1.0f)) * kPi, Vec3(0, 0, 1));
    };
    if (auto* body = object().getComponent<RigidBody>()) {
        if (speedNeedle)
            speedNeedle->setLocalRotation(
                sweep(glm::length(body->velocity()) * 3.6f / topSpeedKmh));
    }
    if (frontWheel && revNeedle)
        revNeedle->setLocalRotation(sweep(std::abs(frontWheel->rpm()) / topRpm));
}

void Cockpit::visitRefs(RefRemap& remap) {
    remap(interior);
    remap(eyes);
    remap(steeringWheel);
    remap(speedNeedle);
    remap(revNeedle);
    remap(rearView);
    remap(frontWheel);
}

}  // namespace lap
