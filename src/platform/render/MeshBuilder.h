#pragma once
// Small low-poly shapes and the helpers to put them together: what props, car bodies and
// test scenes are made of. Faces are flat-shaded (each face has its own vertices) unless
// said otherwise; uvs are in metres, so a Material's textureScale means the same on all.
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Mesh.h"

namespace lap {

class MeshBuilder {
public:
    MeshBuilder& color(const Color& c) {
        color_ = c;
        return *this;
    }
    // A flat triangle / quad in the engine's winding: cross(b - a, c - a) is the side it faces.
    MeshBuilder& triangle(const Vec3& a, const Vec3& b, const Vec3& c, const Vec2& ua = {},
                          const Vec2& ub = {}, const Vec2& uc = {});
    MeshBuilder& quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d);
    // The same, in any corner order: the front side is turned to face along `outward`.
    MeshBuilder& triangleFacing(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& outward,
                                const Vec2& ua = {}, const Vec2& ub = {}, const Vec2& uc = {});
    MeshBuilder& quadFacing(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d,
                            const Vec3& outward);
    // A box centred on `center`, axis-aligned before `rotation`.
    MeshBuilder& box(const Vec3& center, const Vec3& size, const Quat& rotation = identityQuat());
    // Any convex six-faced solid from its corners: bottom face 0-3 then top face 4-7, in
    // the same order around.
    MeshBuilder& hexahedron(const Vec3 corners[8]);
    // A solid drawn from its side: a convex outline in (z, y), extruded across x. The
    // half width goes from `halfWidthBottom` at the lowest point to `halfWidthTop` at the
    // highest, which gives car bodies their tucked-in sides.
    MeshBuilder& sideProfile(const std::vector<Vec2>& outlineZY, float halfWidthBottom,
                             float halfWidthTop, const Vec3& offset = Vec3(0));
    // A cylinder along x (a wheel: radius, width), `segments` around; smooth tread, flat sides.
    MeshBuilder& cylinderX(const Vec3& center, float radius, float width, int segments);
    // An upright cone / cylinder along y (trees, posts): radius at the base and at the top.
    MeshBuilder& coneY(const Vec3& base, float radiusBottom, float radiusTop, float height,
                       int segments);
    // A flat grid on y = `height` around `center`, `cells` quads per side.
    MeshBuilder& grid(const Vec3& center, float sizeX, float sizeZ, int cellsX, int cellsZ);
    // Appends another mesh, transformed (normals too; mirroring transforms keep winding right).
    MeshBuilder& append(const Mesh& mesh, const Mat4& transform = Mat4(1.0f));

    MeshPtr build(std::string name = {}) const;
    const Mesh& mesh() const { return mesh_; }
    size_t triangleCount() const { return mesh_.triangleCount(); }

private:
    // Faces of convex solids, turned so their front side looks away from `inside`.
    void orientedQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d,
                      const Vec3& inside);
    void orientedTriangle(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& inside,
                          const Vec2& ua = {}, const Vec2& ub = {}, const Vec2& uc = {});
    uint32_t vertex(const Vec3& p, const Vec3& n, const Vec2& uv);
    Mesh mesh_;
    Color color_{1, 1, 1, 1};
};

// The normal of a triangle in the engine's winding: along cross(b - a, c - a).
Vec3 outwardNormal(const Vec3& a, const Vec3& b, const Vec3& c);
// Face normals for a mesh that has none (every triangle gets its own three vertices).
Mesh withFlatNormals(const Mesh& mesh);

}  // namespace lap
