#pragma once
// An offscreen GL 3.3 core context for the tests that draw (SDL's offscreen video driver,
// through EGL, needs no X server), rendering into a framebuffer object of any size. When
// no context can be had, `available()` is false and the tests skip.
#include <SDL.h>
#include <epoxy/gl.h>

#include <string>
#include <vector>

namespace lap::gltest {

class GlTestContext {
public:
    static GlTestContext& get() {
        static GlTestContext ctx;
        return ctx;
    }
    bool available() const { return context_ != nullptr; }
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
        for (int y = 0; y < h_; ++y) std::copy_n(&px[size_t(h_ - 1 - y) * row], row, &out[size_t(y) * row]);
        return out;
    }
    int width() const { return w_; }
    int height() const { return h_; }

    ~GlTestContext() {
        if (context_) {
            if (fbo_) {
                glDeleteFramebuffers(1, &fbo_);
                glDeleteRenderbuffers(1, &color_);
            }
            SDL_GL_DeleteContext(context_);
        }
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

private:
    GlTestContext() {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            why_ = SDL_GetError();
            return;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        window_ = SDL_CreateWindow("ui-test", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window_) {
            why_ = SDL_GetError();
            return;
        }
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) why_ = SDL_GetError();
        else SDL_GL_MakeCurrent(window_, context_);
    }
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::string why_;
    GLuint fbo_ = 0, color_ = 0;
    int w_ = 0, h_ = 0;
};

}  // namespace lap::gltest
