#include "platform/render/WindowHost.h"

#include <SDL.h>
#include <epoxy/gl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/FrameTimes.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/render/GlContext.h"
#include "platform/render/RgbaImage.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/gl/DrawTrace.h"
#include "platform/render/gl/ShaderWarmUp.h"

namespace lap {

int WindowHooks::addEventListener(EventListener l) {
    entries_.push_back({nextId_, std::move(l), {}, {}, {}});
    return nextId_++;
}

int WindowHooks::addOverlayPass(OverlayPass p) {
    entries_.push_back({nextId_, {}, std::move(p), {}, {}});
    return nextId_++;
}

int WindowHooks::addGlLifecycle(GlHook ready, GlHook shutdown) {
    entries_.push_back({nextId_, {}, {}, std::move(ready), std::move(shutdown)});
    if (live_ && entries_.back().ready) entries_.back().ready();
    return nextId_++;
}

void WindowHooks::remove(int id) {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [id](const Entry& e) { return e.id == id; }),
                   entries_.end());
}

void WindowHooks::dispatch(const SDL_Event& e) {
    // By index: a listener may add or remove listeners.
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].listener) {
            auto l = entries_[i].listener;
            l(e);
        }
}

void WindowHooks::drawOverlays(int w, int h) {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].overlay) {
            auto p = entries_[i].overlay;
            p(w, h);
        }
}

void WindowHooks::contextReady() {
    live_ = true;
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].ready) {
            auto r = entries_[i].ready;
            r();
        }
}

void WindowHooks::contextClosing() {
    // Reverse order: what was set up last goes first.
    for (size_t i = entries_.size(); i-- > 0;)
        if (entries_[i].shutdown) {
            auto s = entries_[i].shutdown;
            s();
        }
    live_ = false;
}

namespace {

using Clock = std::chrono::steady_clock;

int64_t microsBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration_cast<std::chrono::microseconds>(b - a).count();
}

}  // namespace

namespace {

std::unique_ptr<GlContext> openWindow(const WindowHostOptions& o, std::string* error) {
    GlContextOptions co;
    co.width = std::max(o.width, 64);
    co.height = std::max(o.height, 64);
    co.title = o.title;
    co.visible = o.visible;
    co.fullscreen = o.fullscreen;
    co.vsync = o.vsync;
    co.icon = o.icon;
    return GlContext::create(co, error);
}

// How far each frame moves the game on.
struct FrameClock {
    bool fixedStep = false;
    int64_t frame = 0;
    int64_t fixedMicrosDone = 0;
    Clock::time_point last = Clock::now();

    int64_t next() {
        Clock::time_point now = Clock::now();
        int64_t micros;
        if (fixedStep) {
            // Frame n ends at exactly n / 60 s, as in the headless host.
            int64_t end = (frame + 1) * kMicrosPerSecond / 60;
            micros = end - fixedMicrosDone;
            fixedMicrosDone = end;
        } else {
            // The first frame and any stall count as at most one capped frame.
            micros = frame == 0 ? kMicrosPerSecond / 60
                                : std::clamp<int64_t>(microsBetween(last, now), 0, kMaxFrameMicros);
        }
        last = now;
        ++frame;
        return micros;
    }
};

// Hands the window's events to the game; false once the window is closed.
bool pollEvents(WindowHooks& hooks, GlContext& ctx) {
    bool open = true;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        hooks.dispatch(ev);
        if (ev.type == SDL_QUIT) open = false;
        if (ev.type == SDL_KEYDOWN && ev.key.keysym.sym == SDLK_F11 && !ev.key.repeat) {
            const bool was = ctx.fullscreen();
            ctx.toggleFullscreen();
            if (ctx.fullscreen() != was && hooks.fullscreenSwitched)
                hooks.fullscreenSwitched(ctx.fullscreen());
        }
    }
    return open;
}

// Frame times are measured swap to swap; the first frame's from the start.
void timeSwap(WindowRunStats& stats, int64_t frame, bool record, Clock::time_point start,
              Clock::time_point& lastSwap) {
    if (frame == 1) {
        glFinish();
        stats.startToFirstFrameMs = double(microsBetween(start, Clock::now())) / 1000.0;
        stats.programStartToFirstFrameMs = msSinceProgramStart();
        log::info("window: first frame after " + std::to_string(int(stats.startToFirstFrameMs)) +
                  " ms");
#if defined(__GLIBC__)
        // What the start-up built and threw away (the scene's assembly, the fonts' and
        // textures' working copies, the driver's compilers) goes back to the system.
        malloc_trim(0);
#endif
        lastSwap = Clock::now();
    } else if (record) {
        Clock::time_point swapped = Clock::now();
        stats.frameMs.push_back(double(microsBetween(lastSwap, swapped)) / 1000.0);
        lastSwap = swapped;
    }
}

// With the first-draw trace on: the state combinations each frame drew for the first time,
// with the frames that took over twice the median so far marked.
void traceFrame(int64_t frame, Clock::time_point& last, std::vector<double>& times) {
    Clock::time_point now = Clock::now();
    double ms = double(microsBetween(last, now)) / 1000.0;
    last = now;
    std::vector<double> sorted = times;
    times.push_back(ms);
    double median = 0;
    if (!sorted.empty()) {
        std::nth_element(sorted.begin(), sorted.begin() + long(sorted.size() / 2), sorted.end());
        median = sorted[sorted.size() / 2];
    }
    bool slow = sorted.size() >= 5 && ms > 2 * median;
    std::vector<std::string> first = gl::drawTrace::takeFirstDraws();
    if (!slow && first.empty()) return;
    std::string line =
        "frame " + std::to_string(frame) + ": " + std::to_string(int(ms)) + " ms" +
        (slow ? " (over twice the median " + std::to_string(int(median)) + " ms)" : "") + ", " +
        std::to_string(first.size()) + " first drawn";
    for (const std::string& f : first) line += "\n    " + f;
    log::info(line);
}

bool clockIsFixed(const WindowHostOptions& o) {
    return o.fixedTimeStep || (!o.screenshotPath.empty() && o.screenshotFrame > 0);
}

bool takeScreenshot(const std::string& path, int fbW, int fbH) {
    bool written = writePng(path, readFramebuffer(fbW, fbH));
    if (written) log::info("screenshot: " + path);
    return written;
}

}  // namespace

int runWindowed(Engine& engine, const WindowHostOptions& o, WindowRunStats* statsOut) {
    Clock::time_point start = Clock::now();
    WindowRunStats stats;
    WindowHooks* hooks = engine.service<WindowHooks>();
    if (!hooks) {
        engine.setService(std::make_shared<WindowHooks>());
        hooks = engine.service<WindowHooks>();
    }
    if (!engine.service<gl::ShaderWarmUp>())
        engine.setService(std::make_shared<gl::ShaderWarmUp>());
    gl::ShaderWarmUp& warmUp = *engine.service<gl::ShaderWarmUp>();
    std::string error;
    std::unique_ptr<GlContext> ctx = openWindow(o, &error);
    if (!ctx) {
        log::error("window: " + error);
        return 1;
    }
    auto since = [&] { return std::to_string(microsBetween(start, Clock::now()) / 1000) + " ms"; };
    log::info("window: " + ctx->rendererName());
    log::debug("window: context after " + since());
    auto renderer = std::make_unique<SceneRenderer>();
    if (!renderer->init(&error)) {
        log::error(error);
        renderer.reset();
        return 1;
    }
    log::debug("window: renderer ready after " + since());
    if (gl::drawTrace::startFromEnvironment()) log::info("window: tracing first draws");
    renderer->setDebugDraw(o.debugDraw);
    renderer->deferPresent(true);
    // A frame that shows a fixed moment (a screenshot, a fixed step) is drawn at its level's
    // own size; a player's frames follow the time they take.
    renderer->setDynamicScale(!clockIsFixed(o));
    int fbW = 0, fbH = 0;
    hooks->presentScene = [&](unsigned layer, const LayerRects* rects) {
        return renderer->present(fbW, fbH, layer, rects);
    };
    // The game records debug lines only while someone draws them.
    engine.debugLines().setEnabled(o.debugDraw);
    hooks->contextReady();
    hooks->setFullscreen = [&ctx](bool on) {
        if (ctx && ctx->fullscreen() != on) ctx->setFullscreen(on);
    };
    log::debug("window: overlays ready after " + since());

    FrameClock clock;
    clock.fixedStep = clockIsFixed(o);
    int exitCode = 0;
    Clock::time_point lastSwap = clock.last, lastTraced = clock.last;
    std::vector<double> tracedMs;
    bool running = true;
    while (running && !engine.quitRequested()) {
        if (!pollEvents(*hooks, *ctx)) break;
        int64_t micros = clock.next();
        int64_t frame = clock.frame;
        ctx->drawableSize(fbW, fbH);
        bool shotDue =
            !o.screenshotPath.empty() && frame == std::max<int64_t>(o.screenshotFrame, 1);
        engine.frame(micros, [&] {
            if (o.beforeDraw) o.beforeDraw();
            // Objects moved by physics are drawn between their last two poses.
            engine.beginRender();
            if (frame == 1 && o.sceneCovered && o.sceneCovered())
                renderer->clearForInterface(fbW, fbH);
            else
                renderer->render(engine, fbW, fbH);
            hooks->drawOverlays(fbW, fbH);
            renderer->present(fbW, fbH);  // when no overlay took the scene
            engine.endRender();
            if (shotDue && !(stats.screenshotWritten = takeScreenshot(o.screenshotPath, fbW, fbH)))
                exitCode = 1;
        });
        ctx->swap();
        timeSwap(stats, frame, o.recordFrameTimes, start, lastSwap);
        warmUp.frameShown();
        if (gl::drawTrace::enabled()) traceFrame(frame, lastTraced, tracedMs);
        if (shotDue) running = false;
        if (o.maxFrames > 0 && frame >= o.maxFrames) running = false;
        if (o.stopWhen && o.stopWhen()) running = false;
    }
    stats.frames = clock.frame;
    if (!stats.frameMs.empty()) {
        // How smooth the run was: the frames that took over twice the median, and the longest.
        FrameTimeSummary f = summariseFrameTimes(stats.frameMs);
        auto longest = std::max_element(stats.frameMs.begin(), stats.frameMs.end());
        long slow = std::count_if(stats.frameMs.begin(), stats.frameMs.end(),
                                  [&](double ms) { return ms > 2 * f.medianMs; });
        log::info("window: " + std::to_string(slow) + " of " + std::to_string(f.count) +
                  " frames over twice the median of " + std::to_string(f.medianMs) +
                  " ms; the longest " + std::to_string(*longest) + " ms (frame " +
                  std::to_string(longest - stats.frameMs.begin() + 2) + ")");
    }
    if (!o.screenshotPath.empty() && !stats.screenshotWritten && exitCode == 0) {
        log::error("screenshot: the run ended before frame " + std::to_string(o.screenshotFrame));
        exitCode = 1;
    }

    // GL objects go before the context.
    hooks->setFullscreen = nullptr;
    hooks->presentScene = nullptr;
    hooks->contextClosing();
    renderer.reset();
    ctx.reset();
    engine.debugLines().setEnabled(false);
    if (statsOut) *statsOut = stats;
    return exitCode;
}

}  // namespace lap
