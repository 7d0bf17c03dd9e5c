#include "platform/render/GlContext.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/Log.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#endif

namespace lap {

namespace {

// The sanitizer build checks for leaks at exit. The GL driver holds some of its blocks
// from its own static data, and the driver and SDL unload it as the window goes, which
// would leave those blocks looking lost with no library left to name them by. So that
// build keeps every library loaded until the end: the leak check then sees what the
// driver still holds, and a real leak in it keeps its name.
void keepLibrariesLoadedToTheEnd() {
#if defined(__SANITIZE_ADDRESS__)
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            if (info->dlpi_name && *info->dlpi_name)
                static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
            return 0;
        },
        &names);
    for (const std::string& name : names)
        dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}

}  // namespace

void preferOffscreenVideo() {
    // Unset, SDL tries Wayland first and then X; neither exists on a build machine.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
}

std::unique_ptr<GlContext> GlContext::create(const GlContextOptions& o, std::string* error) {
    auto fail = [&](std::string why) -> std::unique_ptr<GlContext> {
        if (error) *error = why;
        return nullptr;
    };
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return fail(std::string("SDL video: ") + SDL_GetError());

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    // The scene's own targets carry the multisampling, so the window needs none.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= o.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* w = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                     SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
    if (!w) {
        std::string why = std::string("SDL window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail(why);
    }
    if (!o.icon.empty()) {
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint8_t*>(o.icon.pixels.data()), o.icon.width, o.icon.height, 32,
            o.icon.width * 4, SDL_PIXELFORMAT_RGBA32);
        if (icon) {
            SDL_SetWindowIcon(w, icon);  // SDL keeps its own copy
            SDL_FreeSurface(icon);
        }
    }
    SDL_GLContext ctx = SDL_GL_CreateContext(w);
    if (!ctx) {
        std::string why = std::string("OpenGL 3.3 core context: ") + SDL_GetError();
        SDL_DestroyWindow(w);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail(why);
    }
    std::unique_ptr<GlContext> c(new GlContext);
    c->window_ = w;
    c->context_ = ctx;
    c->fullscreen_ = o.fullscreen;
    SDL_GL_MakeCurrent(w, ctx);
    if (epoxy_gl_version() < 33) {
        std::string why =
            "OpenGL 3.3 is not available (version " + std::to_string(epoxy_gl_version()) + ")";
        return fail(why);  // the destructor releases the window and context
    }
    const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    c->rendererName_ = name ? name : "";
    c->setVsync(o.vsync);
    return c;
}

GlContext::~GlContext() {
    keepLibrariesLoadedToTheEnd();
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GlContext::makeCurrent() {
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
}
void GlContext::swap() {
    SDL_GL_SwapWindow(window_);
}
void GlContext::drawableSize(int& w, int& h) const {
    SDL_GL_GetDrawableSize(window_, &w, &h);
}

void GlContext::setFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
        fullscreen_ = on;
    else
        log::warning(std::string("fullscreen switch refused: ") + SDL_GetError());
}

bool GlContext::setVsync(bool on) {
    if (!on) {
        // Some drivers (software GL under Xvfb) refuse this; they never wait anyway.
        SDL_GL_SetSwapInterval(0);
        return false;
    }
    // Adaptive sync first (a late frame tears instead of waiting a whole refresh).
    if (SDL_GL_SetSwapInterval(-1) == 0) return true;
    return SDL_GL_SetSwapInterval(1) == 0;
}

}  // namespace lap
