#pragma once
// Where the 3D scene is drawn before it reaches the window: a scaled and/or multisampled
// framebuffer (or the window itself when neither is needed), and the sun's shadow map.
#include <epoxy/gl.h>

#include <vector>

#include "platform/render/SceneRenderer.h"
#include "platform/render/gl/GlProgram.h"

namespace lap::gl {

class SceneTarget {
public:
    // (Re)creates the buffers when the size or sample count changed. With full size and
    // no multisampling the scene goes straight to the window (framebuffer 0).
    void ensure(int width, int height, int samples, bool direct);
    void release();
    void bind() const;
    // Hands the program of the pass that lays a layer over the scene to the driver, and
    // waits for it; false with the driver's message.
    void startProgram();
    bool finishProgram(std::string* error);
    void releaseProgram();
    // Copies the finished scene to framebuffer 0 at the window's size (resolving samples).
    // With `layer`, a window-sized texture of colours multiplied by their alpha (the
    // interface), one pass over the window scales the scene up and lays the layer over it,
    // so each window pixel is written once. Leaves framebuffer 0 bound.
    // `rects` tells where the layer covers anything (null: read it everywhere).
    void present(int fbWidth, int fbHeight, GLuint layer = 0, const LayerRects* rects = nullptr);
    // For the shader warm-up: present() keeps the scissor test as it finds it.
    void keepScissor(bool on) { keepScissor_ = on; }
    bool direct() const { return fbo_ == 0; }
    int width() const { return width_; }
    int height() const { return height_; }
    int samples() const { return samples_; }

private:
    int width_ = 0, height_ = 0, samples_ = 0;
    bool direct_ = true;
    // Without samples the colour is a texture, so the last pass can read it filtered.
    GLuint fbo_ = 0, color_ = 0, colorTexture_ = 0, depth_ = 0;
    GLuint resolveFbo_ = 0, resolveColor_ = 0;  // multisampled: resolved into this texture
    int maxSamples_ = -1;                       // the driver's limit, once asked
    Program compose_, sceneOnly_;
    GLuint composeVao_ = 0, composeVbo_ = 0;
    bool keepScissor_ = false;
};

class ShadowMap {
public:
    void ensure(int size);
    void release();
    void bindForWriting() const;
    GLuint texture() const { return texture_; }
    int size() const { return size_; }

private:
    int size_ = 0;
    GLuint fbo_ = 0, texture_ = 0;
};

}  // namespace lap::gl
