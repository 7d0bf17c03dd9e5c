#pragma once
// The interface tests that draw: the test program's one hidden GL window (see
// ../render/GlTestContext.h), rendering into a framebuffer object of any size. When no
// context can be had, `available()` is false and the tests skip.
#include <epoxy/gl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../render/GlTestContext.h"

namespace lap::gltest {

class GlTestContext {
public:
    // The shared context, made current.
    static GlTestContext& get() {
        static GlTestContext ctx;
        if (ctx.available_) ::lap::test::glTestContext();
        return ctx;
    }
    bool available() const { return available_; }
    const std::string& why() const { return why_; }

    // Binds a w x h colour target, cleared to `clear`.
    void begin(int w, int h, float r = 0, float g = 0, float b = 0) {
        w_ = w;
        h_ = h;
        if (!fbo_) {
            glGenFramebuffers(1, &fbo_);
            glGenRenderbuffers(1, &color_);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, color_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
        glViewport(0, 0, w, h);
        glClearColor(r, g, b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // RGBA rows from the top, as an image file wants them.
    std::vector<unsigned char> pixels() const {
        std::vector<unsigned char> px(size_t(w_) * size_t(h_) * 4), out(px.size());
        glFinish();
        glReadPixels(0, 0, w_, h_, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        size_t row = size_t(w_) * 4;
        for (int y = 0; y < h_; ++y)
            std::copy_n(&px[size_t(h_ - 1 - y) * row], row, &out[size_t(y) * row]);
        return out;
    }
    int width() const { return w_; }
    int height() const { return h_; }

    ~GlTestContext() {
        // The shared context was made before this and so outlives it.
        if (fbo_ && ::lap::test::glTestContext()) {
            glDeleteFramebuffers(1, &fbo_);
            glDeleteRenderbuffers(1, &color_);
        }
    }

private:
    GlTestContext() { available_ = ::lap::test::glTestContext(&why_) != nullptr; }
    bool available_ = false;
    std::string why_;
    GLuint fbo_ = 0, color_ = 0;
    int w_ = 0, h_ = 0;
};

}  // namespace lap::gltest
