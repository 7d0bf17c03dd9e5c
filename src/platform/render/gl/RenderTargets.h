#pragma once
// Where the 3D scene is drawn before it reaches the window: a scaled and/or multisampled
// framebuffer (or the window itself when neither is needed), and the sun's shadow map.
#include <epoxy/gl.h>

namespace lap::gl {

class SceneTarget {
public:
    // (Re)creates the buffers when the size or sample count changed. With full size and
    // no multisampling the scene goes straight to the window (framebuffer 0).
    void ensure(int width, int height, int samples, bool direct);
    void release();
    void bind() const;
    // Copies the finished scene to framebuffer 0 at the window's size (resolving samples).
    void present(int fbWidth, int fbHeight) const;
    bool direct() const { return fbo_ == 0; }
    int width() const { return width_; }
    int height() const { return height_; }
    int samples() const { return samples_; }

private:
    int width_ = 0, height_ = 0, samples_ = 0;
    bool direct_ = true;
    GLuint fbo_ = 0, color_ = 0, depth_ = 0;
    GLuint resolveFbo_ = 0, resolveColor_ = 0;  // multisampled and scaled: resolve first
    int maxSamples_ = -1;                       // the driver's limit, once asked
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
