/*
 * Draws the engine's current state in a hidden window and writes the pixels read back from it as a
 * PNG. The context and both renderers are made at the first picture and kept for later ones.
 */
#include "app/FlowCamera.h"

#include "platform/core/Engine.h"
#include "platform/render/GlContext.h"
#include "platform/render/SceneRenderer.h"
#include "platform/ui/UiRenderer.h"

namespace lap {

namespace {
constexpr int kWidth = 1280, kHeight = 720;
}

FlowCamera::FlowCamera() = default;

FlowCamera::~FlowCamera() {
    // GL objects go before their context.
    if (context_) context_->makeCurrent();
    // Null when no picture was asked for or open() stopped before making it.
    if (ui_) ui_->shutdown();
    ui_.reset();
    scene_.reset();
    context_.reset();
}

bool FlowCamera::open(std::string& error) {
    if (context_) return true;
    GlContextOptions o;
    o.width = kWidth;
    o.height = kHeight;
    o.visible = false;
    o.vsync = false;
    // The context comes before the renderers, whose init needs one for its GL objects.
    context_ = GlContext::create(o, &error);
    if (!context_) return false;
    scene_ = std::make_unique<SceneRenderer>();
    if (!scene_->init(&error)) return false;
    ui_ = std::make_unique<UiRenderer>();
    if (!ui_->init()) {
        error = "the interface renderer could not start";
        return false;
    }
    return true;
}

bool FlowCamera::shoot(Engine& engine, const std::string& path, std::string& error,
                       bool debugDraw) {
    if (!open(error)) return false;
    context_->makeCurrent();
    scene_->setDebugDraw(debugDraw);
    engine.beginRender();
    scene_->render(engine, kWidth, kHeight);
    // Drawn after the scene so that the interface lies over it.
    ui_->draw(engine, kWidth, kHeight);
    engine.endRender();
    RgbaImage image = readFramebuffer(kWidth, kHeight);
    if (!writePng(path, image)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace lap
