#pragma once
// Collects vertices and triangles into a Mesh. As everywhere in the engine (Mesh.h),
// cross(b - a, c - a) points out of a face, for quad(a, b, c, d) too.
#include <cstdint>

#include "platform/core/Math.h"
#include "platform/render/Mesh.h"

namespace lap::circuit {

class ShapeBuilder {
public:
    uint32_t vertex(const Vec3& p, const Vec3& n, const Vec2& uv = {0, 0},
                    const Color& c = {1, 1, 1, 1});
    void triangle(uint32_t a, uint32_t b, uint32_t c);
    void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
    // A flat-shaded quad from four corners in winding order (normal from their cross product).
    void flatQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d,
                  const Color& col = {1, 1, 1, 1}, const Vec2& uvScale = {1, 1});
    void flatTriangle(const Vec3& a, const Vec3& b, const Vec3& c, const Color& col = {1, 1, 1, 1});

    // Faces of a box with axes x, y, z (a proper rotation) and half extents h.
    enum Faces : unsigned {
        kPosX = 1,
        kNegX = 2,
        kPosY = 4,
        kNegY = 8,
        kPosZ = 16,
        kNegZ = 32,
        kAllFaces = 63,
        kNoBottom = 63 & ~8u,
    };
    void box(const Vec3& centre, const Vec3& x, const Vec3& y, const Vec3& z, const Vec3& h,
             unsigned faces = kNoBottom, const Color& col = {1, 1, 1, 1});
    // An n-sided cone (no base) or, with topRadius > 0, a frustum.
    void cone(const Vec3& base, float radius, float height, int sides, const Color& col,
              float topRadius = 0, float turn = 0);

    // Multiplies the colour of every vertex added from now on.
    void setTint(const Color& c) { tint_ = c; }

    bool empty() const { return mesh_.indices.empty(); }
    // Hands over the mesh; vertex colours are dropped when every one is white.
    MeshPtr finish(const std::string& name);

private:
    Mesh mesh_;
    Color tint_{1, 1, 1, 1};
    bool tinted_ = false;
};

}  // namespace lap::circuit
