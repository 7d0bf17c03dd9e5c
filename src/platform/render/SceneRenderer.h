#pragma once
// Draws the engine's 3D scene with OpenGL into the current context's window framebuffer:
// every active MeshRenderer from the main camera, lit by the first DirectionalLight,
// under the first RenderSettings' sky and fog, at the engine's graphics quality level.
// The header is free of GL; the context must be current for every call but the getters.
#include <memory>
#include <string>
#include <vector>

#include "platform/render/QualityProfile.h"
#include "platform/render/RgbaImage.h"

namespace lap {

class Engine;

// Where a layer laid over the scene holds anything: triangles (x, y pairs in window pixels,
// rows from the bottom) over the parts it covers and over the rest, together the whole
// window once. The rest reads only the scene.
struct LayerRects {
    std::vector<float> covered, clear;
};

struct RenderStats {
    int framebufferWidth = 0, framebufferHeight = 0;
    int renderWidth = 0, renderHeight = 0;  // the 3D scene's own resolution
    int msaaSamples = 0;
    int shadowMapSize = 0;  // 0: no shadow map this frame
    int qualityLevel = -1;
    bool cameraFound = false;
    int drawCalls = 0;  // scene meshes drawn (not counting shadows, sky, lines)
    int shadowDrawCalls = 0;
    long triangles = 0;
    int culled = 0;  // renderers skipped as out of view or beyond the draw distance
    int debugVertices = 0;
    int rearViewDrawCalls = 0;  // meshes drawn into a rear-view mirror's live picture
    // With pass timing on: milliseconds of each pass, each waited for with glFinish.
    double shadowMs = 0, opaqueMs = 0, skyMs = 0, transparentMs = 0, presentMs = 0;
};

class SceneRenderer {
public:
    SceneRenderer();
    ~SceneRenderer();  // calls shutdown(): destroy the renderer before its context
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Builds shaders and the procedural textures. False with the reason in `error`.
    bool init(std::string* error = nullptr);
    void shutdown();
    bool initialized() const;

    // Draws the current state of `engine` over the whole framebuffer 0 (fbWidth x fbHeight)
    // and leaves GL ready for 2D overlay passes (framebuffer 0 bound, full viewport, no depth
    // test, no culling, no blending). The quality level is read from the engine each frame
    // and its QualitySettings::onChange is followed too.
    void render(Engine& engine, int fbWidth, int fbHeight);
    // A frame without the scene (it is hidden): the window cleared for the interface alone.
    void clearForInterface(int fbWidth, int fbHeight);

    // Draws every program the engine's quality level uses, in each state and target, with
    // no pixel changed and the GL state left as it was, so a software driver builds their
    // code now and not in the middle of a later frame. render() does this by itself over a
    // few frames when the engine's gl::ShaderWarmUp service asks for it.
    void warmUp(Engine& engine, int fbWidth, int fbHeight);

    // With deferral on, a scene drawn into its own target (scaled or multisampled) stays
    // there after render() until present() puts it in the window, so the last pass can lay
    // the interface over it in the same go. A scene drawn straight into the window is
    // there already.
    void deferPresent(bool on);
    // Puts a deferred scene in the window at its size, with `layer` (a window-sized texture
    // of colours multiplied by their alpha; 0: none) over it, and leaves GL as render()
    // does. False when no scene was waiting: then the window holds it already.
    bool present(int fbWidth, int fbHeight, unsigned layer = 0, const LayerRects* rects = nullptr);

    // Below "ULTRA", draws the scene smaller while frames run long and back up to the
    // level's own size when there is room (see DynamicScale); off by default, so a
    // picture depends on the scene alone. Needs deferral on to keep the interface sharp.
    void setDynamicScale(bool on);

    // Debug view: lines and wire spheres the game records, drawn over the scene.
    void setDebugDraw(bool on);
    bool debugDraw() const;

    // Benchmarks and tests: draw with this profile whatever the engine's level says
    // (null: follow the engine again).
    void overrideProfile(const QualityProfile* profile);

    // Waits for the GPU after every pass and records its time in the stats (slows the
    // frame a little: for benchmarks).
    void setPassTiming(bool on);

    const RenderStats& stats() const;
    const QualityProfile& profile() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Reads framebuffer 0 (rows top first, opaque alpha).
RgbaImage readFramebuffer(int width, int height);

}  // namespace lap
