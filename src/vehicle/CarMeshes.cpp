#include "vehicle/CarMeshes.h"

#include "platform/render/ShadowBlob.h"
#include "vehicle/PlayerCarTemplate.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/MeshRenderer.h"

namespace lap {

namespace {

constexpr float kPi = 3.14159265358979f;

// Faces with their own vertices (flat shading), wound counter-clockwise seen from
// outside: every face is turned to look away from `inside`.
class FlatBuilder {
public:
    explicit FlatBuilder(std::string name) : mesh_(std::make_shared<Mesh>()) {
        mesh_->name = std::move(name);
    }

    void face(std::initializer_list<Vec3> points, const Vec3& inside) {
        std::vector<Vec3> p(points);
        if (p.size() < 3) return;
        Vec3 n = glm::cross(p[1] - p[0], p[2] - p[0]);
        Vec3 centre(0.0f);
        for (auto& q : p) centre += q;
        centre /= float(p.size());
        if (glm::dot(n, centre - inside) < 0) {
            std::reverse(p.begin(), p.end());
            n = -n;
        }
        float len = glm::length(n);
        if (len < 1e-9f) return;
        n /= len;
        uint32_t base = uint32_t(mesh_->positions.size());
        for (auto& q : p) {
            mesh_->positions.push_back(q);
            mesh_->normals.push_back(n);
        }
        for (uint32_t k = 1; k + 1 < p.size(); ++k)
            for (uint32_t i : {0u, k, k + 1}) mesh_->indices.push_back(base + i);
    }

    // A box between two corners, optionally with its top edges cut at 45 degrees.
    void box(const Vec3& mn, const Vec3& mx, float chamfer = 0) {
        Vec3 c = 0.5f * (mn + mx);
        float k = std::min(
            {chamfer, 0.45f * (mx.x - mn.x), 0.45f * (mx.y - mn.y), 0.45f * (mx.z - mn.z)});
        // Eight points of the bottom and the (inset) top ring.
        Vec3 b[4] = {
            {mn.x, mn.y, mn.z}, {mx.x, mn.y, mn.z}, {mx.x, mn.y, mx.z}, {mn.x, mn.y, mx.z}};
        Vec3 m[4] = {{mn.x, mx.y - k, mn.z},
                     {mx.x, mx.y - k, mn.z},
                     {mx.x, mx.y - k, mx.z},
                     {mn.x, mx.y - k, mx.z}};
        Vec3 t[4] = {{mn.x + k, mx.y, mn.z + k},
                     {mx.x - k, mx.y, mn.z + k},
                     {mx.x - k, mx.y, mx.z - k},
                     {mn.x + k, mx.y, mx.z - k}};
        face({b[0], b[1], b[2], b[3]}, c);
        for (int i = 0; i < 4; ++i) {
            int j = (i + 1) % 4;
            face({b[i], b[j], m[j], m[i]}, c);
            if (k > 0) face({m[i], m[j], t[j], t[i]}, c);
        }
        if (k > 0)
            face({t[0], t[1], t[2], t[3]}, c);
        else
            face({m[0], m[1], m[2], m[3]}, c);
    }

    // A frustum-like solid: a bottom rectangle and a smaller top one (each x half-width,
    // z from..to), for the glass house.
    void house(float y0, float y1, float bottomHalfX, float bz0, float bz1, float topHalfX,
               float tz0, float tz1) {
        Vec3 b[4] = {{-bottomHalfX, y0, bz0},
                     {bottomHalfX, y0, bz0},
                     {bottomHalfX, y0, bz1},
                     {-bottomHalfX, y0, bz1}};
        Vec3 t[4] = {
            {-topHalfX, y1, tz0}, {topHalfX, y1, tz0}, {topHalfX, y1, tz1}, {-topHalfX, y1, tz1}};
        Vec3 c(0, 0.5f * (y0 + y1), 0.25f * (bz0 + bz1 + tz0 + tz1));
        for (int i = 0; i < 4; ++i) {
            int j = (i + 1) % 4;
            face({b[i], b[j], t[j], t[i]}, c);
        }
        face({t[0], t[1], t[2], t[3]}, c);
    }

    MeshPtr finish() { return mesh_; }
    Mesh& mesh() { return *mesh_; }

private:
    MeshPtr mesh_;
};

// A cylinder along x from x0 to x1 (its side smooth, its ends flat).
MeshPtr cylinder(const char* name, float radius, float x0, float x1, int segments, bool ends) {
    auto m = std::make_shared<Mesh>();
    m->name = name;
    for (int i = 0; i <= segments; ++i) {
        float a = 2 * kPi * float(i) / float(segments);
        Vec3 n(0, std::cos(a), std::sin(a));
        for (float x : {x0, x1}) {
            m->positions.push_back(Vec3(x, 0, 0) + n * radius);
            m->normals.push_back(n);
        }
    }
    for (int i = 0; i < segments; ++i) {
        uint32_t a = uint32_t(2 * i), b = a + 2;
        // Outward: (x0,i) (x1,i) (x1,i+1) seen from outside is counter-clockwise.
        for (uint32_t k : {a, b, a + 1, a + 1, b, b + 1}) m->indices.push_back(k);
    }
    if (ends) {
        for (float x : {x0, x1}) {
            Vec3 n(x == x0 ? -1.0f : 1.0f, 0, 0);
            uint32_t centre = uint32_t(m->positions.size());
            m->positions.push_back(Vec3(x, 0, 0));
            m->normals.push_back(n);
            for (int i = 0; i <= segments; ++i) {
                float a = 2 * kPi * float(i) / float(segments);
                m->positions.push_back(Vec3(x, radius * std::cos(a), radius * std::sin(a)));
                m->normals.push_back(n);
            }
            for (int i = 0; i < segments; ++i) {
                uint32_t p = centre + 1 + uint32_t(i), q = p + 1;
                if (x == x0)
                    for (uint32_t k : {centre, q, p}) m->indices.push_back(k);
                else
                    for (uint32_t k : {centre, p, q}) m->indices.push_back(k);
            }
        }
    }
    return m;
}

}  // namespace

CarMeshes makeCarMeshes(const CarSpec& s) {
    CarMeshes out;
    const float hx = 0.5f * s.bodySize.x, hz = 0.5f * s.bodySize.z;
    const float y0 = s.bodyCenter.y - 0.5f * s.bodySize.y,
                y1 = s.bodyCenter.y + 0.5f * s.bodySize.y;
    const float zc = s.bodyCenter.z;

    // Body: the lower hull with rounded-off shoulders, a lower nose, and the roof panel.
    FlatBuilder body("car body");
    body.box({-hx, y0 + 0.08f, zc - hz + 0.12f}, {hx, y1, zc + hz - 0.35f}, 0.12f);
    body.box({-hx + 0.04f, y0 + 0.08f, zc + hz - 0.4f}, {hx - 0.04f, y1 - 0.14f, zc + hz - 0.06f},
             0.1f);
    const float cy0 = y1, cy1 = s.cabinCenter.y + 0.5f * s.cabinSize.y;
    const float cz = s.cabinCenter.z, chz = 0.5f * s.cabinSize.z, chx = 0.5f * s.cabinSize.x;
    body.box({-chx * 0.86f, cy1 - 0.05f, cz - chz * 0.55f}, {chx * 0.86f, cy1, cz + chz * 0.45f},
             0.03f);
    // A low spoiler on the tail.
    body.box({-hx + 0.1f, y1 + 0.02f, zc - hz + 0.12f}, {hx - 0.1f, y1 + 0.07f, zc - hz + 0.4f}, 0);
    out.body = body.finish();

    // Glass house: wider at the waist, raked screens front and back.
    FlatBuilder glass("car glass");
    glass.house(cy0, cy1 - 0.05f, chx, cz - chz, cz + chz, chx * 0.86f, cz - chz * 0.55f,
                cz + chz * 0.45f);
    out.glass = glass.finish();

    // Trim: bumpers, sills and a grille.
    FlatBuilder trim("car trim");
    trim.box({-hx - 0.02f, y0, zc + hz - 0.14f}, {hx + 0.02f, y0 + 0.2f, zc + hz + 0.02f}, 0.03f);
    trim.box({-hx - 0.02f, y0, zc - hz - 0.02f}, {hx + 0.02f, y0 + 0.22f, zc - hz + 0.14f}, 0.03f);
    for (float side : {-1.0f, 1.0f})
        trim.box({side > 0 ? hx - 0.02f : -hx - 0.03f, y0, zc - hz + 0.5f},
                 {side > 0 ? hx + 0.03f : -hx + 0.02f, y0 + 0.1f, zc + hz - 0.5f}, 0);
    trim.box({-0.45f, y0 + 0.22f, zc + hz - 0.08f}, {0.45f, y0 + 0.32f, zc + hz + 0.005f}, 0);
    out.trim = trim.finish();

    FlatBuilder head("head lights"), tail("tail lights");
    for (float side : {-1.0f, 1.0f}) {
        float x0 = side > 0 ? hx - 0.42f : -hx + 0.08f, x1 = side > 0 ? hx - 0.08f : -hx + 0.42f;
        head.box({x0, y1 - 0.24f, zc + hz - 0.1f}, {x1, y1 - 0.15f, zc + hz + 0.01f}, 0);
        tail.box({x0, y1 - 0.16f, zc - hz + 0.1f}, {x1, y1 - 0.06f, zc - hz + 0.13f}, 0);
    }
    out.headLights = head.finish();
    out.tailLights = tail.finish();

    // The wheel, centred on its object; the rim on the -x (outer, for a left wheel) face.
    const float r = s.wheelRadius, w = 0.5f * s.wheelWidth;
    out.tyre = cylinder("tyre", r, -w, w, 18, true);
    out.rim = cylinder("rim", r * 0.62f, -w - 0.012f, -w + 0.02f, 10, true);
    return out;
}

namespace {
SceneObject& part(SceneObject& parent, const char* name, const MeshPtr& mesh,
                  const Material& material) {
    SceneObject& o = parent.engine().createObject(name, &parent);  // a template under a template
    auto& r = o.addComponent<MeshRenderer>();
    r.mesh = mesh;
    r.material = material;
    return o;
}
}  // namespace

void addCarBodyVisuals(SceneObject& parent, const CarSpec& s, const CarMeshes& m) {
    // A soft patch of shade on the ground under the car, at every quality level.
    ShadowBlob& blob = parent.addComponent<ShadowBlob>();
    blob.size = {s.track + 0.6f, s.bodySize.z + 0.5f};
    blob.height = -carOriginHeight(s) + 0.03f;
    part(parent, "Body", m.body, {.color = s.paint, .surface = SurfaceKind::Paint});
    part(parent, "Glass", m.glass,
         {.color = Color{0.12f, 0.16f, 0.2f, 0.85f}, .surface = SurfaceKind::Glass});
    part(parent, "Trim", m.trim, {.color = s.trim, .surface = SurfaceKind::Plain});
    part(parent, "HeadLights", m.headLights,
         {.color = Color{1.0f, 0.96f, 0.8f, 1}, .surface = SurfaceKind::Emissive});
    part(parent, "TailLights", m.tailLights,
         {.color = Color{0.9f, 0.08f, 0.05f, 1}, .surface = SurfaceKind::Emissive});
}

void addWheelVisuals(SceneObject& wheel, const CarMeshes& m) {
    auto& tyre = wheel.addComponent<MeshRenderer>();
    tyre.mesh = m.tyre;
    tyre.material = {.color = Color{0.08f, 0.08f, 0.09f, 1}, .surface = SurfaceKind::Rubber};
    part(wheel, "Rim", m.rim,
         {.color = Color{0.75f, 0.76f, 0.78f, 1}, .surface = SurfaceKind::Chrome});
}

}  // namespace lap
