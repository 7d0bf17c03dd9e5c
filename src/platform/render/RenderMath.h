#pragma once
// The camera conventions of the renderer, kept free of GL so they can be checked alone.
// The world is left-handed: x right, y up, z forward. A camera looks along its forward
// axis; clip space is OpenGL's (depth -1 at the near plane, +1 at the far plane).
#include "platform/core/Math.h"
#include "platform/render/Mesh.h"

namespace lap {

// World to view space: the camera at the origin, x right, y up, z along its view.
Mat4 viewMatrix(const Vec3& position, const Quat& rotation);
// View to clip space; fovY in degrees, aspect = width / height.
Mat4 projectionMatrix(float fovYDegrees, float aspect, float nearClip, float farClip);
// An orthographic box of the view space (for the sun's shadow map).
Mat4 orthoMatrix(float left, float right, float bottom, float top, float nearClip, float farClip);

// Where a world point lands on a viewport, in pixels from the top-left corner, with the
// clip-space w (positive in front of the camera).
struct ScreenPoint {
    float x = 0, y = 0, w = 0;
    bool inFront() const { return w > 0; }
};
ScreenPoint projectToViewport(const Mat4& viewProjection, const Vec3& world, int width, int height);

struct BoundingSphere {
    Vec3 center{0};
    float radius = 0;
};
BoundingSphere meshBounds(const Mesh& mesh);
BoundingSphere transformBounds(const BoundingSphere& local, const Mat4& localToWorld);

// The six planes of a view-projection's volume, for culling by bounding spheres.
class Frustum {
public:
    explicit Frustum(const Mat4& viewProjection);
    bool intersects(const BoundingSphere& s) const;

private:
    Vec4 planes_[6];
};

// A mirroring transform (an odd number of negative scales) turns the triangles' winding.
inline bool mirrors(const Mat4& m) {
    return glm::determinant(glm::mat3(m)) < 0.0f;
}

}  // namespace lap
