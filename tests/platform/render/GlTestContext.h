#pragma once
// One hidden GL window shared by the renderer tests (through SDL's offscreen driver unless
// a video driver is chosen already), and small scenes to draw in it.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Engine.h"
#include "platform/render/GlContext.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RgbaImage.h"

namespace lap::test {

// The shared context, made current; null (with the reason) when GL 3.3 is not available.
GlContext* glTestContext(std::string* why = nullptr);
inline constexpr int kTestWidth = 160, kTestHeight = 90;

#define LAP_REQUIRE_GL()                                                               \
    do {                                                                               \
        std::string why_;                                                              \
        if (!::lap::test::glTestContext(&why_)) GTEST_SKIP() << "no OpenGL: " << why_; \
    } while (0)

// A scene with a camera at `eye` looking along +z (or the given rotation), a sun, and
// nothing else yet.
SceneObject& addCamera(Scene& s, const Vec3& eye, const Quat& rotation = identityQuat());
// A unit cube mesh (faces outward in the engine's winding).
MeshPtr cubeMesh();
SceneObject& addMesh(Scene& s, const std::string& name, MeshPtr mesh, const Material& m,
                     const Vec3& position, const Vec3& scale = Vec3(1));
Material flat(Color c);  // an emissive colour: drawn exactly as given, no light or shade

struct Rgb {
    int r, g, b;
};
Rgb pixel(const RgbaImage& img, int x, int y);
// True when the pixel is within `tol` of the colour on every channel.
bool near(const Rgb& p, const Rgb& want, int tol = 12);

}  // namespace lap::test
