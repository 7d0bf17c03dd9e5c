#pragma once
// An SDL window with an OpenGL 3.3 core context: the game's window, or a hidden one for
// offscreen pictures (with SDL_VIDEODRIVER=offscreen it needs no X server at all).
// Header free of SDL and GL so tests and game code can hold one.
#include <memory>
#include <string>

#include "platform/render/RgbaImage.h"

struct SDL_Window;

namespace lap {

struct GlContextOptions {
    int width = 1280, height = 720;
    std::string title = "Lapline";
    bool visible = true;
    bool resizable = true;
    bool fullscreen = false;
    bool vsync = true;
    RgbaImage icon;  // the window's icon; none when empty
};

class GlContext {
public:
    // Null with the reason in `error` when no window or no 3.3 context can be made.
    static std::unique_ptr<GlContext> create(const GlContextOptions& options,
                                             std::string* error = nullptr);
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    SDL_Window* window() const { return window_; }
    void makeCurrent();
    void swap();
    // Drawable size in pixels (differs from the window size on high-density screens).
    void drawableSize(int& width, int& height) const;
    void setFullscreen(bool on);
    bool fullscreen() const { return fullscreen_; }
    void toggleFullscreen() { setFullscreen(!fullscreen_); }
    // Whether swaps wait for the display; false when the driver refused the request.
    bool setVsync(bool on);
    const std::string& rendererName() const { return rendererName_; }

private:
    GlContext() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool fullscreen_ = false;
    std::string rendererName_;
};

// Tests and offscreen tools: picks SDL's offscreen video driver (GL through EGL) unless a
// driver is already chosen, so nothing depends on an X server being there.
void preferOffscreenVideo();

}  // namespace lap
