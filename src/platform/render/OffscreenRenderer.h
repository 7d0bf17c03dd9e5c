#pragma once
// Pictures of the engine's current state without a visible window: a hidden window with
// its own GL context and renderer (through SDL's offscreen driver when there is no display,
// so it also works on a build machine). For tests and tools; the game uses the window host.
#include <memory>
#include <string>

#include "platform/render/RgbaImage.h"

namespace lap {

class Engine;
class GlContext;
class SceneRenderer;

class OffscreenRenderer {
public:
    // Null, with the reason in `error`, when no OpenGL 3.3 context can be made.
    static std::unique_ptr<OffscreenRenderer> create(int width, int height,
                                                     std::string* error = nullptr);
    ~OffscreenRenderer();

    // Draws what the engine holds now (no frame is run) and reads it back.
    RgbaImage render(Engine& engine);
    bool renderToPng(Engine& engine, const std::string& path);

    SceneRenderer& renderer() { return *renderer_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    OffscreenRenderer() = default;
    std::unique_ptr<GlContext> context_;
    std::unique_ptr<SceneRenderer> renderer_;
    int width_ = 0, height_ = 0;
};

}  // namespace lap
