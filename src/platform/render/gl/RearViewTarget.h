#pragma once
// The picture a rear-view mirror shows: a small colour texture with a depth buffer to
// draw into, made again when its size changes.
#include <epoxy/gl.h>

namespace lap::gl {

class RearViewTarget {
public:
    // False when the driver cannot make the framebuffer (then there is no live view).
    bool ensure(int width, int height);
    void release();
    // Binds it for drawing, with its viewport.
    void bind() const;
    GLuint texture() const { return texture_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_ = 0, height_ = 0;
    GLuint fbo_ = 0, texture_ = 0, depth_ = 0;
    bool failed_ = false;  // said once, not tried again at the same size
};

}  // namespace lap::gl
