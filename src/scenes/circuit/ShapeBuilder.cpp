/*
 * Gathers vertices and triangle indices into one growing mesh, which finish hands over before
 * leaving the builder empty for the next. The solid shapes break down into flat faces, these into
 * quads and triangles, and all their corners pass through vertex, where the tint is applied. Faces
 * share no corners, so edges stay sharp. Corner order decides which way a face looks: the normal
 * is cross(b - a, c - a).
 */
#include "scenes/circuit/ShapeBuilder.h"

#include <cmath>

namespace lap::circuit {

uint32_t ShapeBuilder::vertex(const Vec3& p, const Vec3& n, const Vec2& uv, const Color& col) {
    Color c{col.r * tint_.r, col.g * tint_.g, col.b * tint_.b, col.a * tint_.a};
    mesh_.positions.push_back(p);
    mesh_.normals.push_back(n);
    mesh_.uvs.push_back(uv);
    mesh_.colors.push_back(c);
    if (c.r != 1 || c.g != 1 || c.b != 1 || c.a != 1) tinted_ = true;
    return uint32_t(mesh_.positions.size() - 1);
}

void ShapeBuilder::triangle(uint32_t a, uint32_t b, uint32_t c) {
    mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
}

// Split along the diagonal a-c, so the corners must be given in order around the edge.
void ShapeBuilder::quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    triangle(a, b, c);
    triangle(a, c, d);
}

void ShapeBuilder::flatQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d,
                            const Color& col, const Vec2& uvScale) {
    Vec3 n = glm::cross(b - a, c - a);
    // When a, b and c lie on one line, the other half gives the normal; one of the two must have
    // area.
    if (glm::length(n) < 1e-9f) n = glm::cross(c - a, d - a);
    n = glm::normalize(n);
    float w = glm::length(b - a), h = glm::length(d - a);
    quad(vertex(a, n, {0, 0}, col), vertex(b, n, {w * uvScale.x, 0}, col),
         vertex(c, n, {w * uvScale.x, h * uvScale.y}, col), vertex(d, n, {0, h * uvScale.y}, col));
}

void ShapeBuilder::flatTriangle(const Vec3& a, const Vec3& b, const Vec3& c, const Color& col) {
    Vec3 n = glm::normalize(glm::cross(b - a, c - a));
    triangle(vertex(a, n, {0, 0}, col), vertex(b, n, {glm::length(b - a), 0}, col),
             vertex(c, n, {0, glm::length(c - a)}, col));
}

// The axes must be unit length and right-handed, or the faces would wind inward. `h` holds half
// sizes: with h = {3, 1, 0.1} the kPosZ face is 6 by 2, and its uvs run to the same numbers.
void ShapeBuilder::box(const Vec3& centre, const Vec3& x, const Vec3& y, const Vec3& z,
                       const Vec3& h, unsigned faces, const Color& col) {
    struct Face {
        unsigned bit;
        Vec3 n, u, v;
        float hn, hu, hv;
    };
    // For each face, u and v with cross(u, v) = n, so the corners below wind outward.
    const Face all[6] = {
        {kPosX, x, y, z, h.x, h.y, h.z}, {kNegX, -x, z, y, h.x, h.z, h.y},
        {kPosY, y, z, x, h.y, h.z, h.x}, {kNegY, -y, x, z, h.y, h.x, h.z},
        {kPosZ, z, x, y, h.z, h.x, h.y}, {kNegZ, -z, y, x, h.z, h.y, h.x},
    };
    for (const Face& f : all) {
        if (!(faces & f.bit)) continue;
        Vec3 c = centre + f.n * f.hn, u = f.u * f.hu, v = f.v * f.hv;
        float w = 2 * f.hu, t = 2 * f.hv;
        quad(vertex(c - u - v, f.n, {0, 0}, col), vertex(c + u - v, f.n, {w, 0}, col),
             vertex(c + u + v, f.n, {w, t}, col), vertex(c - u + v, f.n, {0, t}, col));
    }
}

void ShapeBuilder::cone(const Vec3& base, float radius, float height, int sides, const Color& col,
                        float topRadius, float turn) {
    const float tau = 6.2831853f;
    auto rim = [&](int i, float r, float y) {
        float a = turn + tau * float(i) / float(sides);
        // Going round with increasing angle from +x towards +z keeps the faces outward.
        return base + Vec3(std::cos(a) * r, y, std::sin(a) * r);
    };
    // Only the sides are made, with no cap at either end. A positive topRadius cuts the tip off
    // and turns each triangle into a quad.
    for (int i = 0; i < sides; ++i) {
        Vec3 a = rim(i, radius, 0), b = rim(i + 1, radius, 0);
        if (topRadius <= 0) {
            flatTriangle(a, base + Vec3(0, height, 0), b, col);
        } else {
            flatQuad(a, rim(i, topRadius, height), rim(i + 1, topRadius, height), b, col);
        }
    }
}

MeshPtr ShapeBuilder::finish(const std::string& name) {
    auto m = std::make_shared<Mesh>(std::move(mesh_));
    m->name = name;
    // Colours that are all exactly 1 change nothing, so they are dropped; this must be decided
    // before tinted_ is reset.
    if (!tinted_) m->colors.clear();
    m->revision = 1;
    mesh_ = Mesh{};
    tinted_ = false;
    tint_ = {1, 1, 1, 1};
    return m;
}

}  // namespace lap::circuit
