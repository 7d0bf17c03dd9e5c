/*
 * Gives the render tests one shared GL context and small helpers to build a scene and check its
 * pixels. The context is made on first use and kept for the whole process; a test asks for it
 * first, and gets null with a reason when none can be made. The scene helpers add objects to a
 * Scene the caller passes in and return references to them, and the pixel helpers read and compare
 * colours from an image.
 */
#include "GlTestContext.h"

#include <dlfcn.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>

#include "platform/render/Camera.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "state/SceneContract.h"

namespace lap::test {

namespace {

// Mesa's driver is unloaded before the leak checker looks, so its few start-up allocations
// (never freed by Mesa) would show as leaks from an unknown place. Kept loaded, they are
// named and suppressed (LeakSuppressions.cpp).
void keepGlDriverLoaded() {
    // Linux lists each mapped part of a library on its own line, with the file's path last.
    // Anonymous mappings have no slash and are skipped, and the set lets each driver file through
    // once.
    std::ifstream maps("/proc/self/maps");
    std::set<std::string> seen;
    for (std::string line; std::getline(maps, line);) {
        auto slash = line.find('/');
        if (slash == std::string::npos) continue;
        std::string path = line.substr(slash);
        if (path.find("/dri/") == std::string::npos || !seen.insert(path).second) continue;
        // RTLD_NOLOAD loads nothing new and only finds what is already mapped. Together with
        // RTLD_NODELETE it marks that library to stay loaded after its last dlclose.
        dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
}

}  // namespace

GlContext* glTestContext(std::string* why) {
    // Static, so the reason outlives the single attempt below: after a failure the context is not
    // tried again, and later callers get the same text.
    static std::string reason;
    static std::unique_ptr<GlContext> ctx = [] {
        preferOffscreenVideo();
        GlContextOptions o;
        o.width = kTestWidth;
        o.height = kTestHeight;
        o.visible = false;
        o.resizable = false;
        o.vsync = false;
        auto c = GlContext::create(o, &reason);
        // Has to follow creation, since the driver's files are looked up among those already
        // mapped by then.
        if (c) keepGlDriverLoaded();
        return c;
    }();
    if (!ctx) {
        if (why) *why = reason;
        return nullptr;
    }
    // Done on every call, because another context may have become current since the last one.
    ctx->makeCurrent();
    return ctx.get();
}

SceneObject& addCamera(Scene& s, const Vec3& eye, const Quat& rotation) {
    SceneObject& cam = s.create("Main Camera");
    cam.setTag(std::string(contract::kTagMainCamera));
    cam.addComponent<Camera>();
    cam.transform().setPositionAndRotation(eye, rotation);
    // Settings without fog or hills so colours come out as drawn.
    auto& rs = s.create("Settings").addComponent<RenderSettings>();
    // Fog, hills and clouds would tint or cover pixels that tests compare with exact colours.
    rs.fogDensity = 0;
    rs.distantHills = false;
    rs.cloudCover = 0;
    SceneObject& sun = s.create("Sun");
    sun.addComponent<DirectionalLight>();
    sun.transform().setLocalEulerAngles({50, 30, 0});
    return cam;
}

MeshPtr cubeMesh() {
    MeshBuilder b;
    b.box(Vec3(0), Vec3(1));
    return b.build("cube");
}

SceneObject& addMesh(Scene& s, const std::string& name, MeshPtr mesh, const Material& m,
                     const Vec3& position, const Vec3& scale) {
    SceneObject& o = s.create(name);
    auto& r = o.addComponent<MeshRenderer>();
    r.mesh = std::move(mesh);
    r.material = m;
    o.transform().setLocalPosition(position);
    o.transform().setLocalScale(scale);
    return o;
}

Material flat(Color c) {
    Material m;
    m.color = c;
    m.surface = SurfaceKind::Emissive;
    return m;
}

Rgb pixel(const RgbaImage& img, int x, int y) {
    // Takes the first three bytes of the pixel and drops the alpha.
    const uint8_t* p = img.at(x, y);
    return {p[0], p[1], p[2]};
}

bool near(const Rgb& p, const Rgb& want, int tol) {
    // Each channel is compared on its own and the limit is included: with a tol of 2, 102 matches
    // 100 and 103 does not.
    return std::abs(p.r - want.r) <= tol && std::abs(p.g - want.g) <= tol &&
           std::abs(p.b - want.b) <= tol;
}

}  // namespace lap::test
