/*
 * Builds camera matrices and tests bounding spheres against what they show. A mesh's local sphere
 * from meshBounds passes through transformBounds into the space of the Frustum's matrix, world
 * space for projection times view, and intersects then decides on it. projectToViewport takes such
 * a product too.
 */
#include "platform/render/RenderMath.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace lap {

Mat4 viewMatrix(const Vec3& position, const Quat& rotation) {
    // The inverse of the camera's rigid pose; the camera's scale never matters.
    glm::mat3 r = glm::mat3_cast(glm::normalize(rotation));
    glm::mat3 rt = glm::transpose(r);
    Mat4 v(rt);
    // Inverting p = r * v + position gives v = rt * p - rt * position, so the offset is rotated as
    // well.
    v[3] = Vec4(-(rt * position), 1.0f);
    return v;
}

Mat4 projectionMatrix(float fovYDegrees, float aspect, float nearClip, float farClip) {
    // Left-handed: view z grows into the screen, as the world's forward does.
    return glm::perspectiveLH_NO(fovYDegrees * kDegToRad, std::max(aspect, 1e-4f), nearClip,
                                 farClip);
}

Mat4 orthoMatrix(float left, float right, float bottom, float top, float nearClip, float farClip) {
    return glm::orthoLH_NO(left, right, bottom, top, nearClip, farClip);
}

ScreenPoint projectToViewport(const Mat4& viewProjection, const Vec3& world, int width,
                              int height) {
    Vec4 c = viewProjection * Vec4(world, 1.0f);
    ScreenPoint p;
    p.w = c.w;
    // Dividing by a w near zero would blow up, so x and y stay 0. Points behind the camera still
    // get coordinates; check inFront().
    if (std::abs(c.w) < 1e-9f) return p;
    float nx = c.x / c.w, ny = c.y / c.w;
    p.x = (nx * 0.5f + 0.5f) * float(width);
    p.y = (1.0f - (ny * 0.5f + 0.5f)) * float(height);
    return p;
}

BoundingSphere meshBounds(const Mesh& mesh) {
    BoundingSphere s;
    if (mesh.positions.empty()) return s;
    Vec3 lo = mesh.positions[0], hi = lo;
    for (const Vec3& p : mesh.positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    s.center = (lo + hi) * 0.5f;
    float r2 = 0;
    for (const Vec3& p : mesh.positions) {
        Vec3 d = p - s.center;
        r2 = std::max(r2, glm::dot(d, d));
    }
    s.radius = std::sqrt(r2);
    return s;
}

BoundingSphere transformBounds(const BoundingSphere& local, const Mat4& m) {
    BoundingSphere s;
    s.center = Vec3(m * Vec4(local.center, 1.0f));
    float sx = glm::length(Vec3(m[0])), sy = glm::length(Vec3(m[1])), sz = glm::length(Vec3(m[2]));
    // Scales of 1, 2 and 3 turn radius 2 into 6; the largest keeps an unevenly stretched mesh
    // inside.
    s.radius = local.radius * std::max({sx, sy, sz});
    return s;
}

Frustum::Frustum(const Mat4& m) {
    // Gribb and Hartmann: each plane is a sum or difference of the matrix's rows.
    Vec4 row[4];
    for (int i = 0; i < 4; ++i) row[i] = Vec4(m[0][i], m[1][i], m[2][i], m[3][i]);
    planes_[0] = row[3] + row[0];
    planes_[1] = row[3] - row[0];
    planes_[2] = row[3] + row[1];
    planes_[3] = row[3] - row[1];
    planes_[4] = row[3] + row[2];
    planes_[5] = row[3] - row[2];
    for (Vec4& p : planes_) {
        // With unit normals, intersects can compare its plane distances directly with a radius.
        float len = glm::length(Vec3(p));
        if (len > 0) p /= len;
    }
}

bool Frustum::intersects(const BoundingSphere& s) const {
    for (const Vec4& p : planes_)
        if (glm::dot(Vec3(p), s.center) + p.w < -s.radius) return false;
    // A sphere just outside a corner can still pass, which costs a draw but loses nothing visible.
    return true;
}

}  // namespace lap
