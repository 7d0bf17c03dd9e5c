#include "vehicle/CarMeshes.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ShadowBlob.h"
#include "vehicle/CarLights.h"
#include "vehicle/CarShape.h"
#include "vehicle/PlayerCarTemplate.h"

namespace lap {

namespace {

constexpr float kPi = 3.14159265358979f;

// Faces with their own vertices (flat shading), wound counter-clockwise seen from
// outside: every face is turned to look along `outward`. Each vertex carries the
// builder's current tint, which multiplies the material's colour.
class FlatBuilder {
public:
    explicit FlatBuilder(std::string name) : mesh_(std::make_shared<Mesh>()) {
        mesh_->name = std::move(name);
    }

    Color tint{1, 1, 1, 1};

    void faceOut(std::vector<Vec3> p, const Vec3& outward) {
        if (p.size() < 3) return;
        Vec3 n(0.0f);
        for (size_t k = 1; k + 1 < p.size(); ++k) n += glm::cross(p[k] - p[0], p[k + 1] - p[0]);
        float len = glm::length(n);
        if (len < 1e-9f) return;
        if (glm::dot(n, outward) < 0) {
            std::reverse(p.begin(), p.end());
            n = -n;
        }
        n /= len;
        uint32_t base = uint32_t(mesh_->positions.size());
        for (auto& q : p) {
            mesh_->positions.push_back(q);
            mesh_->normals.push_back(n);
            mesh_->colors.push_back(tint);
        }
        for (uint32_t k = 1; k + 1 < p.size(); ++k)
            for (uint32_t i : {0u, k, k + 1}) mesh_->indices.push_back(base + i);
    }

    void face(std::initializer_list<Vec3> points, const Vec3& inside) {
        std::vector<Vec3> p(points);
        Vec3 centre(0.0f);
        for (auto& q : p) centre += q;
        centre /= float(p.size());
        faceOut(p, centre - inside);
    }

    // A box between two corners, optionally with its top edges cut at 45 degrees.
    void box(const Vec3& mn, const Vec3& mx, float chamfer = 0) {
        Vec3 c = 0.5f * (mn + mx);
        float k = std::min(
            {chamfer, 0.45f * (mx.x - mn.x), 0.45f * (mx.y - mn.y), 0.45f * (mx.z - mn.z)});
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

    // The part of a four-cornered face between u0..u1 along its bottom edge (a to b; d to
    // c on top) and v0..v1 up, lifted `lift` off it: pillars and the roof over the glass.
    void panel(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, float u0, float u1,
               float v0, float v1, const Vec3& outward, float lift) {
        auto at = [&](float u, float v) {
            return glm::mix(glm::mix(a, b, u), glm::mix(d, c, u), v) + outward * lift;
        };
        faceOut({at(u0, v0), at(u1, v0), at(u1, v1), at(u0, v1)}, outward);
    }

    MeshPtr finish() { return mesh_; }

private:
    MeshPtr mesh_;
};

float along(const std::vector<Vec2>& line, float z) {
    // Lines run from the nose (largest z) back.
    if (z >= line.front().x) return line.front().y;
    for (size_t i = 1; i < line.size(); ++i)
        if (z >= line[i].x) {
            float t = (z - line[i].x) / (line[i - 1].x - line[i].x);
            return glm::mix(line[i].y, line[i - 1].y, t);
        }
    return line.back().y;
}

// One slice of the lower body across the car: bottom, waist and top heights with their
// half widths; `raw` is the bottom line before the wheel arches were cut out of it.
struct Slice {
    float z, bottom, waist, top, raw;
    float wBottom, wWaist, wTop;
};

constexpr Color kDark{0.16f, 0.16f, 0.17f, 1};

// Cuts the lower body across at any z along the outline, with or without the wheel arches.
struct SliceCutter {
    const CarShape& shape;
    const CarSpec& s;
    float wheelY;
    float hx = 0.5f * s.bodySize.x;
    float front = shape.top.front().x, rear = shape.top.back().x;
    float R = s.wheelRadius + shape.archGap;  // the arches' radius

    // The arches' front and rear edges that lie inside the outline.
    std::vector<float> archEdges() const {
        std::vector<float> edges;
        for (float axle : {s.frontAxle, s.rearAxle})
            for (float e : {axle + R, axle - R})
                if (e < front - 0.05f && e > rear + 0.05f) edges.push_back(e);
        return edges;
    }

    // Where the slices go, nose first: the outline's points, every 0.3 m, round each arch,
    // and each arch edge; none closer than 2 cm to the one before.
    std::vector<float> stations(const std::vector<float>& edges) const {
        std::vector<float> zs;
        for (const auto* l : {&shape.top, &shape.bottom})
            for (const Vec2& p : *l) zs.push_back(p.x);
        for (float z = rear; z < front; z += 0.3f) zs.push_back(z);
        for (float axle : {s.frontAxle, s.rearAxle})
            for (int k = 1; k < 8; ++k) zs.push_back(axle + R * std::cos(kPi * float(k) / 8));
        std::erase_if(zs, [&](float z) {
            if (z > front || z < rear) return true;
            for (float e : edges)
                if (std::abs(z - e) < 0.03f) return true;
            return false;
        });
        zs.insert(zs.end(), edges.begin(), edges.end());
        std::sort(zs.begin(), zs.end(), std::greater<float>());
        std::vector<float> uniq;
        for (float z : zs)
            if (uniq.empty() || uniq.back() - z > 0.02f) uniq.push_back(z);
        return uniq;
    }

    Slice cut(float z, bool arch) const {
        Slice c;
        c.z = z;
        c.top = along(shape.top, z);
        c.raw = c.bottom = along(shape.bottom, z);
        if (arch)
            for (float axle : {s.frontAxle, s.rearAxle}) {
                float dz = z - axle;
                if (std::abs(dz) <= R + 1e-4f)
                    c.bottom =
                        std::max(c.bottom, wheelY + std::sqrt(std::max(0.0f, R * R - dz * dz)));
            }
        // Where an arch rises above the bonnet or the deck, the wing swells over it.
        c.top = std::max(c.top, c.bottom + 0.07f);
        float rawWaist = std::min(c.raw + 0.45f * (c.top - c.raw), c.top - 0.03f);
        c.waist = std::min(std::max(c.bottom + 0.01f, rawWaist), c.top - 0.02f);
        // Rounded off in plan near nose and tail.
        float end = std::min(front - z, z - rear);
        float w = hx * (end < 0.45f ? 0.9f + 0.1f * std::sqrt(std::max(0.0f, end) / 0.45f) : 1.0f);
        c.wWaist = w;
        // Above the waist the side is upright; below it tucks in.
        float t = rawWaist > c.raw ? std::clamp((c.bottom - c.raw) / (rawWaist - c.raw), 0.0f, 1.0f)
                                   : 1.0f;
        c.wBottom = w - 0.05f * (1 - t);
        c.wTop = w * shape.tumble;
        return c;
    }

    // Every slice from nose to tail. At an arch's edge there are two at the same z, the
    // uncut one and the cut one, in nose-to-tail order (entering an arch the uncut one
    // comes first).
    std::vector<Slice> slices() const {
        std::vector<float> edges = archEdges();
        std::vector<Slice> out;
        for (float z : stations(edges)) {
            bool isEdge = std::find(edges.begin(), edges.end(), z) != edges.end();
            if (isEdge) {
                bool entering = std::abs(z - (s.frontAxle + R)) < 1e-5f ||
                                std::abs(z - (s.rearAxle + R)) < 1e-5f;
                Slice uncut = cut(z, false), in = cut(z, true);
                in.bottom = std::max(in.bottom, std::min(wheelY, in.top - 0.05f));
                in.waist = std::max(in.waist, std::min(in.bottom + 0.01f, in.top - 0.02f));
                out.push_back(entering ? uncut : in);
                out.push_back(entering ? in : uncut);
            } else {
                out.push_back(cut(z, true));
            }
        }
        return out;
    }
};

// An arch wall between the uncut and the cut slice at one z, facing into the opening:
// what the uncut slice has below the cut one's bottom.
void archWall(FlatBuilder& b, const Slice& a, const Slice& c, float side) {
    const Vec3 fwd(0, 0, 1);
    bool entering = c.bottom > a.bottom;
    const Slice& o = entering ? a : c;
    const Slice& in = entering ? c : a;
    std::vector<Vec3> wall = {Vec3(0, o.bottom, o.z), Vec3(side * o.wBottom, o.bottom, o.z)};
    if (o.waist < in.bottom) wall.push_back(Vec3(side * o.wWaist, o.waist, o.z));
    wall.push_back(Vec3(side * in.wBottom, in.bottom, o.z));
    wall.push_back(Vec3(0, in.bottom, o.z));
    b.tint = kDark;
    b.faceOut(wall, entering ? -fwd : fwd);
    b.tint = {1, 1, 1, 1};
}

// One side between two slices: below the waist leaning down, above it leaning up.
void sideBetween(FlatBuilder& b, const Slice& a, const Slice& c, float side) {
    Vec3 out(side, 0, 0);
    auto P = [&](const Slice& q, int k) {
        float y = k == 0 ? q.bottom : k == 1 ? q.waist : q.top;
        float w = k == 0 ? q.wBottom : k == 1 ? q.wWaist : q.wTop;
        return Vec3(side * w, y, q.z);
    };
    b.faceOut({P(a, 0), P(a, 1), P(c, 1), P(c, 0)}, out + Vec3(0, -0.3f, 0));
    b.faceOut({P(a, 1), P(a, 2), P(c, 2), P(c, 1)}, out + Vec3(0, 0.3f, 0));
}

// Across the top between two slices, in bands when the car wears stripes; the underside
// dark.
void topAndUnderside(FlatBuilder& b, const CarShape& shape, const Slice& a, const Slice& c) {
    std::vector<float> xs = {-1.0f, 1.0f};
    if (shape.stripes) xs = {-1.0f, -0.36f, -0.1f, 0.1f, 0.36f, 1.0f};
    for (size_t k = 1; k < xs.size(); ++k) {
        float u0 = xs[k - 1], u1 = xs[k];
        bool stripe = shape.stripes && (k == 2 || k == 4);
        b.tint = stripe ? Color{0.08f, 0.08f, 0.09f, 1} : Color{1, 1, 1, 1};
        b.faceOut({Vec3(u0 * a.wTop, a.top, a.z), Vec3(u1 * a.wTop, a.top, a.z),
                   Vec3(u1 * c.wTop, c.top, c.z), Vec3(u0 * c.wTop, c.top, c.z)},
                  Vec3(0, 1, 0));
    }
    b.tint = kDark;
    b.faceOut({Vec3(-a.wBottom, a.bottom, a.z), Vec3(a.wBottom, a.bottom, a.z),
               Vec3(c.wBottom, c.bottom, c.z), Vec3(-c.wBottom, c.bottom, c.z)},
              Vec3(0, -1, 0));
    b.tint = {1, 1, 1, 1};
}

// The lower body as slices from nose to tail: the wheel arches lift the bottom line over
// each axle, with a wall on either side of the opening.
void lowerBody(FlatBuilder& b, const CarShape& shape, const CarSpec& s, float wheelY,
               std::vector<Slice>& slices) {
    slices = SliceCutter{shape, s, wheelY}.slices();
    for (size_t i = 1; i < slices.size(); ++i) {
        const Slice& a = slices[i - 1];
        const Slice& c = slices[i];
        bool wall = std::abs(a.z - c.z) < 1e-4f;
        for (float side : {-1.0f, 1.0f}) {
            if (wall)
                archWall(b, a, c, side);
            else
                sideBetween(b, a, c, side);
        }
        if (!wall) topAndUnderside(b, shape, a, c);
    }
    // Nose and tail.
    for (const Slice* q : {&slices.front(), &slices.back()}) {
        float dir = q == &slices.front() ? 1.0f : -1.0f;
        b.faceOut({Vec3(-q->wBottom, q->bottom, q->z), Vec3(q->wBottom, q->bottom, q->z),
                   Vec3(q->wWaist, q->waist, q->z), Vec3(q->wTop, q->top, q->z),
                   Vec3(-q->wTop, q->top, q->z), Vec3(-q->wWaist, q->waist, q->z)},
                  Vec3(0, 0, dir));
    }
}

// A tyre: tread round the outside, sidewalls as rings, so the dished rim shows in the middle.
MeshPtr tyreMesh(float r, float inner, float w, int segments) {
    auto m = std::make_shared<Mesh>();
    m->name = "tyre";
    auto ring = [&](int i, float radius) {
        float a = 2 * kPi * float(i) / float(segments);
        return Vec3(0, std::cos(a) * radius, std::sin(a) * radius);
    };
    auto push = [&](const Vec3& p, const Vec3& n) {
        m->positions.push_back(p);
        m->normals.push_back(n);
        return uint32_t(m->positions.size() - 1);
    };
    for (int i = 0; i < segments; ++i) {
        Vec3 a = ring(i, 1), c = ring(i + 1, 1);
        // Tread, smooth.
        uint32_t p0 = push(Vec3(-w, 0, 0) + a * r, a), p1 = push(Vec3(w, 0, 0) + a * r, a);
        uint32_t q0 = push(Vec3(-w, 0, 0) + c * r, c), q1 = push(Vec3(w, 0, 0) + c * r, c);
        for (uint32_t k : {p0, p1, q1, p0, q1, q0}) m->indices.push_back(k);
        // Sidewalls, a shade rounded: the ring's normal leans out.
        for (float x : {-w, w}) {
            Vec3 n = glm::normalize(Vec3(x < 0 ? -1.0f : 1.0f, 0, 0) + 0.0f * a);
            uint32_t o0 = push(Vec3(x, 0, 0) + a * r, n), o1 = push(Vec3(x, 0, 0) + c * r, n);
            uint32_t i0 = push(Vec3(x, 0, 0) + a * inner, n),
                     i1 = push(Vec3(x, 0, 0) + c * inner, n);
            if (x < 0)
                for (uint32_t k : {o0, o1, i1, o0, i1, i0}) m->indices.push_back(k);
            else
                for (uint32_t k : {o0, i1, o1, o0, i0, i1}) m->indices.push_back(k);
        }
    }
    // Check the winding against the normals once, so the tyre is right whichever way round.
    for (size_t t = 0; t + 2 < m->indices.size(); t += 3) {
        Vec3 a = m->positions[m->indices[t]], b = m->positions[m->indices[t + 1]],
             c = m->positions[m->indices[t + 2]];
        if (glm::dot(glm::cross(b - a, c - a), m->normals[m->indices[t]]) < 0)
            std::swap(m->indices[t + 1], m->indices[t + 2]);
    }
    return m;
}

// A dished rim on the outer (-x) face: the lip inside the tyre, a recessed face, five
// spokes and a hub.
MeshPtr rimMesh(float inner, float w) {
    FlatBuilder b("rim");
    const int n = 14;
    const float dish = -w + 0.06f;
    for (int i = 0; i < n; ++i) {
        float a0 = 2 * kPi * float(i) / float(n), a1 = 2 * kPi * float(i + 1) / float(n);
        Vec3 e0(0, std::cos(a0), std::sin(a0)), e1(0, std::cos(a1), std::sin(a1));
        Vec3 mid = glm::normalize(e0 + e1);
        // Lip: the inside of the ring, facing the axle.
        b.faceOut({Vec3(-w - 0.004f, 0, 0) + e0 * inner, Vec3(-w - 0.004f, 0, 0) + e1 * inner,
                   Vec3(dish, 0, 0) + e1 * inner, Vec3(dish, 0, 0) + e0 * inner},
                  -mid);
        // Outer edge of the lip.
        b.faceOut({Vec3(-w - 0.004f, 0, 0) + e0 * inner, Vec3(-w - 0.004f, 0, 0) + e1 * inner,
                   Vec3(-w - 0.004f, 0, 0) + e1 * (inner * 1.12f),
                   Vec3(-w - 0.004f, 0, 0) + e0 * (inner * 1.12f)},
                  Vec3(-1, 0, 0));
        // The dish, darker.
        b.tint = {0.45f, 0.46f, 0.5f, 1};
        b.faceOut({Vec3(dish, 0, 0), Vec3(dish, 0, 0) + e0 * inner, Vec3(dish, 0, 0) + e1 * inner},
                  Vec3(-1, 0, 0));
        b.tint = {1, 1, 1, 1};
    }
    for (int k = 0; k < 5; ++k) {
        float a = 2 * kPi * float(k) / 5;
        Vec3 e(0, std::cos(a), std::sin(a)), t(0, -std::sin(a), std::cos(a));
        float h = 0.03f, x0 = dish - 0.001f, x1 = dish - 0.025f;
        Vec3 p0 = e * (inner * 0.22f), p1 = e * (inner * 0.98f);
        Vec3 c(0.5f * (x0 + x1), 0, 0);
        Vec3 q[8] = {Vec3(x0, 0, 0) + p0 - t * h, Vec3(x0, 0, 0) + p1 - t * h,
                     Vec3(x0, 0, 0) + p1 + t * h, Vec3(x0, 0, 0) + p0 + t * h,
                     Vec3(x1, 0, 0) + p0 - t * h, Vec3(x1, 0, 0) + p1 - t * h,
                     Vec3(x1, 0, 0) + p1 + t * h, Vec3(x1, 0, 0) + p0 + t * h};
        Vec3 mid = c + e * (inner * 0.6f);
        b.face({q[4], q[5], q[6], q[7]}, mid + Vec3(1, 0, 0));
        b.face({q[0], q[1], q[5], q[4]}, mid);
        b.face({q[3], q[2], q[6], q[7]}, mid);
        b.face({q[1], q[2], q[6], q[5]}, mid);
    }
    b.box({dish - 0.04f, -inner * 0.24f, -inner * 0.24f}, {dish, inner * 0.24f, inner * 0.24f},
          0.02f);
    return b.finish();
}

// What the parts above and around the lower body are placed by: the car's shape, the wheel
// centres' height, the arches' radius, and the lower body's nose and tail slices.
struct BodyPlan {
    const CarShape& shape;
    const CarSpec& s;
    float hx;      // half the body's width
    float wheelY;  // the wheel centres' height
    float R;       // the arches' radius
    const Slice& nose;
    const Slice& tail;
    float front = nose.z, rear = tail.z;
};

// The glass house's corners: the base on the belt line and the roof, each rear left, rear
// right, front right, front left.
struct Cabin {
    float bw, tw;  // half widths at the base and at the roof
    Vec3 base[4], top[4];
};

Cabin cabinOf(const BodyPlan& p) {
    const auto& cb = p.shape.cabin;
    Cabin c;
    c.bw = p.hx * cb.baseWidth;
    c.tw = p.hx * cb.topWidth;
    const float bw = c.bw, tw = c.tw;
    c.base[0] = {-bw, cb.belt, cb.baseRear};
    c.base[1] = {bw, cb.belt, cb.baseRear};
    c.base[2] = {bw, cb.belt, cb.baseFront};
    c.base[3] = {-bw, cb.belt, cb.baseFront};
    c.top[0] = {-tw, cb.roof, cb.topRear};
    c.top[1] = {tw, cb.roof, cb.topRear};
    c.top[2] = {tw, cb.roof, cb.topFront};
    c.top[3] = {-tw, cb.roof, cb.topFront};
    return c;
}

// The glass house and the paint over it: the windows, and the pillars and window frames
// standing just off them.
void glassHouse(FlatBuilder& body, FlatBuilder& glass, const BodyPlan& p, const Cabin& cabin) {
    const auto& cb = p.shape.cabin;
    const Vec3 inside(0, 0.5f * (cb.belt + cb.roof),
                      0.25f * (cb.baseFront + cb.baseRear + cb.topFront + cb.topRear));
    auto outwardOf = [&](const Vec3& a, const Vec3& b, const Vec3& c) {
        Vec3 n = glm::normalize(glm::cross(b - a, c - a));
        return glm::dot(n, (a + c) * 0.5f - inside) < 0 ? -n : n;
    };
    const float lift = 0.012f;
    // Faces: 0 rear screen, 1 right side, 2 windscreen, 3 left side (base i to i+1).
    for (int i = 0; i < 4; ++i) {
        int j = (i + 1) % 4;
        Vec3 a = cabin.base[i], b = cabin.base[j], c = cabin.top[j], d = cabin.top[i];
        Vec3 n = outwardOf(a, b, c);
        glass.faceOut({a, b, c, d}, n);
        float len = 0.5f * (glm::length(b - a) + glm::length(c - d));
        float k = cb.pillar / len;
        if (i == 0 || i == 2) {
            float kk = i == 0 ? 1.8f * k : k;  // thicker rear pillars
            body.panel(a, b, c, d, 0, kk, 0, 1, n, lift);
            body.panel(a, b, c, d, 1 - kk, 1, 0, 1, n, lift);
            body.panel(a, b, c, d, kk, 1 - kk, 0.93f, 1, n, lift);
        } else {
            // Side windows: pillars at both ends, a frame along the top and a B pillar.
            bool fromFront = i == 3;  // the left side runs from the windscreen corner back
            float fr0 = fromFront ? 0 : 1 - k, fr1 = fromFront ? k : 1;
            float rr0 = fromFront ? 1 - 1.8f * k : 0, rr1 = fromFront ? 1 : 1.8f * k;
            body.panel(a, b, c, d, fr0, fr1, 0, 1, n, lift);
            body.panel(a, b, c, d, rr0, rr1, 0, 1, n, lift);
            body.panel(a, b, c, d, 0, 1, 0.9f, 1, n, lift);
            body.panel(a, b, c, d, 0, 1, 0, 0.06f, n, lift);
            if (cb.bPillar)
                body.panel(a, b, c, d, 0.48f - 0.5f * k, 0.48f + 0.5f * k, 0, 1, n, lift);
        }
    }
}

// Roof panel, striped like the bonnet when the car wears stripes.
void roofPanel(FlatBuilder& body, const BodyPlan& p, const Cabin& cabin) {
    const float hx = p.hx, tw = cabin.tw;
    const Vec3* top = cabin.top;
    std::vector<float> xs = {-1.0f, 1.0f};
    if (p.shape.stripes)
        xs = {-1.0f, -0.36f * hx / tw, -0.1f * hx / tw, 0.1f * hx / tw, 0.36f * hx / tw, 1.0f};
    for (size_t k = 1; k < xs.size(); ++k) {
        bool stripe = p.shape.stripes && (k == 2 || k == 4);
        body.tint = stripe ? Color{0.08f, 0.08f, 0.09f, 1} : Color{1, 1, 1, 1};
        float u0 = 0.5f * (xs[k - 1] + 1), u1 = 0.5f * (xs[k] + 1);
        body.panel(top[0], top[1], top[2], top[3], u0, u1, 0, 1, Vec3(0, 1, 0), 0.004f);
    }
    body.tint = {1, 1, 1, 1};
}

// Door mirrors at the front of the side windows.
void mirrors(FlatBuilder& body, const BodyPlan& p, const Cabin& cabin) {
    const auto& cb = p.shape.cabin;
    for (float side : {-1.0f, 1.0f}) {
        float z = cb.baseFront - 0.18f, x0 = cabin.bw + 0.02f, x1 = cabin.bw + 0.2f;
        body.box({side > 0 ? x0 : -x1, cb.belt + 0.06f, z - 0.08f},
                 {side > 0 ? x1 : -x0, cb.belt + 0.16f, z + 0.04f}, 0.02f);
    }
}

// A spoiler on the roof's trailing edge, or a wing on two posts over the boot.
void spoiler(FlatBuilder& body, const BodyPlan& p, const Cabin& cabin) {
    const auto& cb = p.shape.cabin;
    const float hx = p.hx, tw = cabin.tw, rear = p.rear;
    if (p.shape.spoiler == "roof") {
        body.box({-tw, cb.roof - 0.03f, cb.topRear - 0.16f},
                 {tw, cb.roof + 0.03f, cb.topRear + 0.12f}, 0.02f);
    } else if (p.shape.spoiler == "wing") {
        float deck = along(p.shape.top, rear + 0.25f);
        body.box({-hx + 0.05f, deck + 0.2f, rear + 0.03f}, {hx - 0.05f, deck + 0.24f, rear + 0.36f},
                 0.01f);
        for (float side : {-1.0f, 1.0f})
            body.box({side * (hx - 0.07f) - 0.025f, deck + 0.2f, rear + 0.05f},
                     {side * (hx - 0.07f) + 0.025f, deck + 0.3f, rear + 0.36f});
        for (float side : {-1.0f, 1.0f})
            body.box({side * 0.55f - 0.03f, deck - 0.02f, rear + 0.2f},
                     {side * 0.55f + 0.03f, deck + 0.21f, rear + 0.3f});
    }
}

// An air scoop standing on the bonnet, open at the front.
void scoop(FlatBuilder& body, const BodyPlan& p) {
    float zf = std::min(p.front - 0.5f, p.s.frontAxle + 0.2f), zr = zf - 0.7f;
    float y = std::max(along(p.shape.top, zf), along(p.shape.top, zr));
    body.box({-0.24f, y - 0.02f, zr}, {0.24f, y + 0.09f, zf}, 0.03f);
    body.tint = {0.05f, 0.05f, 0.05f, 1};
    body.faceOut({Vec3(-0.19f, y + 0.005f, zf + 0.004f), Vec3(0.19f, y + 0.005f, zf + 0.004f),
                  Vec3(0.19f, y + 0.06f, zf + 0.004f), Vec3(-0.19f, y + 0.06f, zf + 0.004f)},
                 Vec3(0, 0, 1));
    body.tint = {1, 1, 1, 1};
}

// Flared lips round the wheel arches: the face, the rim over it and the dark underside.
void flares(FlatBuilder& body, const BodyPlan& p) {
    const int n = 9;
    const float hx = p.hx, R = p.R, wheelY = p.wheelY;
    for (float axle : {p.s.frontAxle, p.s.rearAxle})
        for (float side : {-1.0f, 1.0f})
            for (int k = 0; k < n; ++k) {
                float a0 = kPi * float(k) / float(n), a1 = kPi * float(k + 1) / float(n);
                auto at = [&](float a, float radius, float x) {
                    return Vec3(side * x, wheelY + std::sin(a) * radius,
                                axle + std::cos(a) * radius);
                };
                float r0 = R, r1 = R + 0.08f, xin = hx - 0.06f, xout = hx + 0.05f;
                Vec3 e0(0, std::sin(a0), std::cos(a0)), e1(0, std::sin(a1), std::cos(a1));
                body.faceOut(
                    {at(a0, r0, xout), at(a1, r0, xout), at(a1, r1, xout), at(a0, r1, xout)},
                    Vec3(side, 0, 0));
                body.faceOut({at(a0, r1, xin), at(a1, r1, xin), at(a1, r1, xout), at(a0, r1, xout)},
                             e0 + e1);
                body.tint = kDark;
                body.faceOut({at(a0, r0, xin), at(a1, r0, xin), at(a1, r0, xout), at(a0, r0, xout)},
                             -(e0 + e1));
                body.tint = {1, 1, 1, 1};
            }
}

// Trim: bumpers, sills and the grille.
MeshPtr trimMesh(const BodyPlan& p) {
    FlatBuilder trim("car trim");
    const CarSpec& s = p.s;
    const float hx = p.hx, R = p.R, front = p.front, rear = p.rear;
    const Slice& nose = p.nose;
    const Slice& tail = p.tail;
    trim.box({-nose.wWaist * 0.97f, nose.raw - 0.02f, front - 0.16f},
             {nose.wWaist * 0.97f, nose.raw + 0.13f, front + 0.03f}, 0.03f);
    trim.box({-tail.wWaist * 0.97f, tail.raw - 0.02f, rear - 0.03f},
             {tail.wWaist * 0.97f, tail.raw + 0.14f, rear + 0.16f}, 0.03f);
    for (float side : {-1.0f, 1.0f}) {
        float x0 = side > 0 ? hx - 0.03f : -hx - 0.015f, x1 = side > 0 ? hx + 0.015f : -hx + 0.03f;
        float y = along(p.shape.bottom, 0.5f * (s.frontAxle + s.rearAxle));
        trim.box({x0, y - 0.01f, s.rearAxle + R + 0.02f}, {x1, y + 0.07f, s.frontAxle - R - 0.02f});
    }
    float y0 = nose.raw + 0.13f, y1 = std::max(y0 + 0.04f, p.shape.head.y0 - 0.01f);
    trim.box({-0.42f, y0, front - 0.04f}, {0.42f, y1, front + 0.012f});
    return trim.finish();
}

// Head and tail lights, one of each on either side.
void lights(CarMeshes& out, const BodyPlan& p) {
    FlatBuilder head("head lights"), tailLamps("tail lights");
    for (float side : {-1.0f, 1.0f}) {
        const auto& h = p.shape.head;
        const auto& t = p.shape.tail;
        head.box({side > 0 ? h.x0 : -h.x1, h.y0, p.front - 0.05f},
                 {side > 0 ? h.x1 : -h.x0, h.y1, p.front + 0.014f}, 0);
        tailLamps.box({side > 0 ? t.x0 : -t.x1, t.y0, p.rear - 0.014f},
                      {side > 0 ? t.x1 : -t.x0, t.y1, p.rear + 0.05f}, 0);
    }
    out.headLights = head.finish();
    out.tailLights = tailLamps.finish();
}

}  // namespace

CarMeshes makeCarMeshes(const CarSpec& s) {
    CarMeshes out;
    const CarShape shape = shapeOf(s);
    const float wheelY = s.wheelRadius - carOriginHeight(s);

    FlatBuilder body("car body");
    std::vector<Slice> slices;
    lowerBody(body, shape, s, wheelY, slices);
    const BodyPlan plan{
        shape,        s, 0.5f * s.bodySize.x, wheelY, s.wheelRadius + shape.archGap, slices.front(),
        slices.back()};

    const Cabin cabin = cabinOf(plan);
    FlatBuilder glass("car glass");
    glassHouse(body, glass, plan, cabin);
    roofPanel(body, plan, cabin);
    mirrors(body, plan, cabin);
    spoiler(body, plan, cabin);
    if (shape.scoop) scoop(body, plan);
    if (shape.flares) flares(body, plan);
    out.body = body.finish();
    out.glass = glass.finish();
    out.trim = trimMesh(plan);
    lights(out, plan);

    // The wheel, centred on its object; the rim on the -x (outer, for a left wheel) face.
    const float r = s.wheelRadius, w = 0.5f * s.wheelWidth;
    out.tyre = tyreMesh(r, r * 0.68f, w, 18);
    out.rim = rimMesh(r * 0.68f, w);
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
    SceneObject& tail =
        part(parent, "TailLights", m.tailLights,
             {.color = Color{0.42f, 0.03f, 0.02f, 1}, .surface = SurfaceKind::Emissive});
    parent.addComponent<CarLights>().tailLights = tail.getComponent<MeshRenderer>();
}

void addWheelVisuals(SceneObject& wheel, const CarMeshes& m) {
    auto& tyre = wheel.addComponent<MeshRenderer>();
    tyre.mesh = m.tyre;
    tyre.material = {.color = Color{0.08f, 0.08f, 0.09f, 1}, .surface = SurfaceKind::Rubber};
    part(wheel, "Rim", m.rim,
         {.color = Color{0.75f, 0.76f, 0.78f, 1}, .surface = SurfaceKind::Chrome});
}

}  // namespace lap
