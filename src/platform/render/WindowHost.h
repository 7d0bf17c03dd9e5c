#pragma once
// The windowed host: an SDL window with OpenGL, the game loop (real frame times, capped so
// one slow frame cannot make physics spiral), the 3D renderer, then the 2D overlay passes,
// the screenshot when one is due, and the swap.
//
// Other platform pieces plug in through the WindowHooks engine service without touching
// the loop: SDL event listeners (input, interface), overlay passes (the interface) and GL
// set-up / tear-down (run after the context exists and before it is destroyed).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/render/RgbaImage.h"

union SDL_Event;

namespace lap {

class Engine;
struct LayerRects;

struct WindowHostOptions {
    bool vsync = true;
    bool fullscreen = false;
    int width = 1280, height = 720;
    // Writes a PNG of frame `screenshotFrame` (counting from 1), then ends the run.
    std::string screenshotPath;
    int64_t screenshotFrame = 0;
    bool debugDraw = false;
    // Ends the run after this many frames (0: until the game quits or the window closes).
    int64_t maxFrames = 0;
    // Every frame counts as exactly 1/60 s, as in the headless host, so a picture of
    // frame N always shows the same moment. A screenshot run implies it.
    bool fixedTimeStep = false;
    bool visible = true;            // false: a hidden window (offscreen runs)
    bool recordFrameTimes = false;  // fills WindowRunStats::frameMs
    // Asked after every frame: true ends the run (a scripted race that is over, say).
    std::function<bool()> stopWhen;
    // Run in every frame after the game's own steps, just before the scene is drawn.
    std::function<void()> beforeDraw;
    // True while the interface hides the whole scene under an opaque cover (the race's
    // opening card, say). A first frame under a cover shows the cover alone: the scene's
    // first drawing, which builds the driver's shader variants and uploads every mesh, waits
    // for the next frame, still under the cover, and the window shows sooner.
    std::function<bool()> sceneCovered;
    std::string title = "Lapline";
    RgbaImage icon;  // the window's icon; none when empty
};

class WindowHooks {
public:
    using EventListener = std::function<void(const SDL_Event&)>;
    using OverlayPass = std::function<void(int fbWidth, int fbHeight)>;
    using GlHook = std::function<void()>;

    int addEventListener(EventListener listener);
    // Called in the order added, after the 3D scene, with framebuffer 0 bound. The scene
    // may still wait in its own target: a pass calls presentScene before it draws into the
    // window.
    int addOverlayPass(OverlayPass pass);
    // `ready` runs once the context is current (or at once if it already is); `shutdown`
    // before the context is destroyed. Create and destroy GL objects there.
    int addGlLifecycle(GlHook ready, GlHook shutdown);
    void remove(int id);

    // Host side.
    void dispatch(const SDL_Event& e);
    void drawOverlays(int fbWidth, int fbHeight);
    void contextReady();
    void contextClosing();
    bool contextLive() const { return live_; }
    // Switches the open window in or out of full screen (empty while there is none).
    std::function<void(bool)> setFullscreen;
    // Puts the frame's scene in the window with `layer` (a window-sized texture of colours
    // multiplied by their alpha; 0: none) laid over it in the same pass, read only where
    // `rects` says it covers anything (null: everywhere). False when the scene is in the
    // window already (then the layer is not drawn). Empty while there is no window.
    std::function<bool(unsigned layer, const LayerRects* rects)> presentScene;
    // Game side: told when the player switched full screen in the window itself (F11),
    // with the state the window is now in.
    std::function<void(bool)> fullscreenSwitched;

private:
    struct Entry {
        int id;
        EventListener listener;
        OverlayPass overlay;
        GlHook ready, shutdown;
    };
    std::vector<Entry> entries_;
    int nextId_ = 1;
    bool live_ = false;
};

// What a run measured.
struct WindowRunStats {
    int64_t frames = 0;
    double startToFirstFrameMs = 0;  // from the call to the first swapped frame
    double programStartToFirstFrameMs = 0;
    std::vector<double> frameMs;  // swap to swap, from the second frame on
    bool screenshotWritten = false;
};

// Opens the window and runs the engine until it quits, the window closes, or the frame
// limit / screenshot ends the run. Uses (or installs) the engine's WindowHooks service.
// Returns the process exit code: 0, or 1 when no window could be opened or the screenshot
// could not be written.
int runWindowed(Engine& engine, const WindowHostOptions& options, WindowRunStats* stats = nullptr);

}  // namespace lap
