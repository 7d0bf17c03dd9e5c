/*
 * Draws an engine's scene in a hidden window and copies the pixels back as an image or a PNG. The
 * factory has to succeed first; after that each picture makes the context current, draws at the
 * context's own pixel size and reads the framebuffer.
 */
#include "platform/render/OffscreenRenderer.h"

#include <cstdlib>

#include "platform/render/GlContext.h"
#include "platform/render/SceneRenderer.h"

namespace lap {

std::unique_ptr<OffscreenRenderer> OffscreenRenderer::create(int width, int height,
                                                             std::string* error) {
    // The video driver must be chosen before the context is created.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) preferOffscreenVideo();
    GlContextOptions o;
    o.width = width;
    o.height = height;
    o.visible = false;
    o.resizable = false;
    o.vsync = false;
    std::unique_ptr<OffscreenRenderer> r(new OffscreenRenderer);
    r->context_ = GlContext::create(o, error);
    // An early return destroys a half-built object, so the destructor has to accept a null
    // context_.
    if (!r->context_) return nullptr;
    r->renderer_ = std::make_unique<SceneRenderer>();
    if (!r->renderer_->init(error)) return nullptr;
    r->context_->drawableSize(r->width_, r->height_);
    return r;
}

OffscreenRenderer::~OffscreenRenderer() {
    // GL objects go before the context.
    if (context_) context_->makeCurrent();
    renderer_.reset();
    context_.reset();
}

RgbaImage OffscreenRenderer::render(Engine& engine) {
    context_->makeCurrent();
    renderer_->render(engine, width_, height_);
    return readFramebuffer(width_, height_);
}

bool OffscreenRenderer::renderToPng(Engine& engine, const std::string& path) {
    return writePng(path, render(engine));
}

}  // namespace lap
