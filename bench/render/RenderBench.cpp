// The 3D renderer on software GL at 1280 x 720: mid-race on the second circuit ("Race_02",
// five cars, the autopilot driving the player's car), and in the synthetic preview scene
// (five cars, ~21k triangles of ground and road, a few hundred props). Run it under an X
// server so the frames go through a real window and swap:
//   xvfb-run -s '-screen 0 1280x720x24' build/lapline_bench --benchmark_filter=Render
// and with LP_NUM_THREADS=2 for the two-core figure (CI and the reference machine).
// Frame times are per frame: the engine's frame, drawing, the swap and a glFinish.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "PreviewScene.h"
#include "app/GameApp.h"
#include "app/Options.h"
#include "app/RaceRun.h"
#include "platform/core/Engine.h"
#include "platform/render/GlContext.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/WindowHost.h"
#include "screens/PlayMenuManager.h"
#include "state/SceneContract.h"

using namespace lap;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 1280, kHeight = 720;

double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// One window for all frame benchmarks: a context per benchmark would re-compile shaders.
GlContext* sharedWindow() {
    static std::unique_ptr<GlContext> ctx = [] {
        if (!std::getenv("DISPLAY")) preferOffscreenVideo();
        GlContextOptions o;
        o.width = kWidth;
        o.height = kHeight;
        o.vsync = false;
        o.resizable = false;
        return GlContext::create(o);
    }();
    return ctx.get();
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

// Processor time of the whole process (every rasteriser thread), in milliseconds: steadier
// than wall time on a shared machine, and what a frame costs in all.
double cpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

double peakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

enum class SceneKind { Race, Preview };

struct RaceRun {
    Engine engine;
    SceneRenderer renderer;
    GlContext* ctx;
    GameServices services;
    bool ok = true;
    RaceRun(int level, GlContext* c, SceneKind kind = SceneKind::Race) : ctx(c) {
        renderer.init();
        if (kind == SceneKind::Race) {
            // The second circuit with all five cars, as `lapline --circuit 3 --autopilot` runs it.
            Options o;
            o.circuit = 3;
            o.autopilot = true;
            o.logLevel = "error";
            o.dataDir = (std::filesystem::temp_directory_path() / "lapline-render-bench").string();
            services = installGameServices(engine, o);
            ok = services.error.empty() && startRace(engine, o).error.empty();
            if (!ok) return;
            frame();  // the game state applies the stored level at its first frame...
            engine.quality().setLevel(level);       // ...so the level under test goes on after it
            for (int i = 0; i < 600; ++i) frame();  // past the countdown: racing
        } else {
            engine.quality().setLevel(level);
            preview::loadPreviewScene(engine);
            for (int i = 0; i < 30; ++i) frame();  // shaders compiled, caches warm
        }
    }
    double frame() {
        auto t0 = Clock::now();
        engine.frame(16667, [&] { renderer.render(engine, kWidth, kHeight); });
        ctx->swap();
        glFinish();
        return msSince(t0);
    }
};

void report(benchmark::State& state, const std::vector<double>& ms, const RenderStats& s) {
    state.counters["median_ms"] = percentile(ms, 0.5);
    state.counters["p99_ms"] = percentile(ms, 0.99);
    state.counters["fps_median"] = 1000.0 / std::max(percentile(ms, 0.5), 1e-6);
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["triangles"] = double(s.triangles);
    state.counters["render_w"] = s.renderWidth;
    state.counters["shadow_map"] = s.shadowMapSize;
    state.counters["peak_rss_mb"] = peakRssMb();
}

// Frame time per quality level (0 "MEDIUM", 1 "HIGHT", 2 "ULTRA"): the whole game frame
// (physics, race logic, drawing, swap), mid-race.
void frameBench(benchmark::State& state, SceneKind kind) {
    GlContext* ctx = sharedWindow();
    if (!ctx) {
        state.SkipWithError("no OpenGL 3.3 context (run under xvfb-run)");
        return;
    }
    RaceRun run(int(state.range(0)), ctx, kind);
    if (!run.ok) {
        state.SkipWithError("the race did not start");
        return;
    }
    std::vector<double> ms;
    double cpu0 = cpuMs();
    for (auto _ : state) {
        double t = run.frame();
        ms.push_back(t);
        state.SetIterationTime(t / 1000.0);
    }
    state.counters["cpu_ms_per_frame"] = (cpuMs() - cpu0) / double(std::max<size_t>(ms.size(), 1));
    report(state, ms, run.renderer.stats());
}
void BM_RenderRaceFrame(benchmark::State& state) {
    frameBench(state, SceneKind::Race);
}
void BM_RenderPreviewFrame(benchmark::State& state) {
    frameBench(state, SceneKind::Preview);
}
BENCHMARK(BM_RenderRaceFrame)
    ->DenseRange(0, 2)
    ->Iterations(400)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderPreviewFrame)
    ->DenseRange(0, 2)
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Where a frame's time goes, per level: each pass waited for on its own (so the sum runs
// a little over the plain frame time).
void BM_RenderPasses(benchmark::State& state) {
    GlContext* ctx = sharedWindow();
    if (!ctx) {
        state.SkipWithError("no OpenGL 3.3 context (run under xvfb-run)");
        return;
    }
    RaceRun run(int(state.range(0)), ctx);
    if (!run.ok) {
        state.SkipWithError("the race did not start");
        return;
    }
    run.renderer.setPassTiming(true);
    double shadow = 0, opaque = 0, sky = 0, transparent = 0, present = 0;
    int n = 0;
    for (auto _ : state) {
        double t = run.frame();
        state.SetIterationTime(t / 1000.0);
        const RenderStats& s = run.renderer.stats();
        shadow += s.shadowMs;
        opaque += s.opaqueMs;
        sky += s.skyMs;
        transparent += s.transparentMs;
        present += s.presentMs;
        ++n;
    }
    state.counters["shadow_ms"] = shadow / n;
    state.counters["opaque_ms"] = opaque / n;
    state.counters["sky_ms"] = sky / n;
    state.counters["transparent_ms"] = transparent / n;
    state.counters["present_ms"] = present / n;
}
BENCHMARK(BM_RenderPasses)
    ->DenseRange(0, 2)
    ->Iterations(150)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// What each quality feature costs: the "HIGHT" profile with one thing changed.
void BM_RenderFeatureCost(benchmark::State& state) {
    GlContext* ctx = sharedWindow();
    if (!ctx) {
        state.SkipWithError("no OpenGL 3.3 context (run under xvfb-run)");
        return;
    }
    RaceRun run(1, ctx);
    if (!run.ok) {
        state.SkipWithError("the race did not start");
        return;
    }
    QualityProfile q = qualityProfile(1, true);
    switch (state.range(0)) {
        case 0:
            state.SetLabel("HIGHT as is");
            break;
        case 1:
            q.shadowMapSize = 0;
            state.SetLabel("no shadow map");
            break;
        case 2:
            q.shadowTaps = 4;
            state.SetLabel("4 shadow taps");
            break;
        case 3:
            q.shadowMapSize = 2048;
            state.SetLabel("2048 shadow map");
            break;
        case 4:
            q.renderScale = 0.75f;
            state.SetLabel("render scale 0.75");
            break;
        case 5:
            q.clouds = false;
            state.SetLabel("no clouds");
            break;
        case 6:
            q.drawDistance = 250;
            state.SetLabel("draw distance 250 m");
            break;
        case 7:
            q.msaaSamples = 4;
            state.SetLabel("4x multisampling");
            break;
    }
    run.renderer.overrideProfile(&q);
    for (int i = 0; i < 10; ++i) run.frame();
    std::vector<double> ms;
    for (auto _ : state) {
        double t = run.frame();
        ms.push_back(t);
        state.SetIterationTime(t / 1000.0);
    }
    state.counters["median_ms"] = percentile(ms, 0.5);
}
BENCHMARK(BM_RenderFeatureCost)
    ->DenseRange(0, 7)
    ->Iterations(120)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// From nothing to the first frame on screen, in the synthetic scene: engine and scene
// built, window and context opened, textures made, shaders compiled, one frame drawn and
// swapped (at the level the game starts at, "ULTRA"). The whole game's start is timed by
// the app's own first-frame log line.
void BM_RenderStartToFirstFrame(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) preferOffscreenVideo();
    std::vector<double> total, host;
    for (auto _ : state) {
        auto t0 = Clock::now();
        Engine engine;
        engine.quality().setLevel(2);
        preview::loadPreviewScene(engine);
        WindowHostOptions o;
        o.vsync = false;
        o.maxFrames = 1;
        WindowRunStats stats;
        if (runWindowed(engine, o, &stats) != 0) {
            state.SkipWithError("no window");
            return;
        }
        double ms = msSince(t0);
        total.push_back(ms);
        host.push_back(stats.startToFirstFrameMs);
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["first_frame_ms"] = percentile(total, 0.5);
    state.counters["window_to_frame_ms"] = percentile(host, 0.5);
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(BM_RenderStartToFirstFrame)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// What the cockpit's live rear-view mirror costs: mid-race from the driver's seat at each
// level, the level's profile with the mirror's live picture (at the cheapest level, which
// goes without, the next level's picture) against the same without it, in alternating
// blocks of 50 frames, as processor time of the whole process per 400 frames.
void BM_RenderRearView(benchmark::State& state) {
    GlContext* ctx = sharedWindow();
    if (!ctx) {
        state.SkipWithError("no OpenGL 3.3 context (run under xvfb-run)");
        return;
    }
    const int level = int(state.range(0));
    RaceRun run(level, ctx);
    SceneObject* canvas = run.ok ? run.engine.find(contract::kCanvas) : nullptr;
    PlayMenuManager* menu = canvas ? canvas->getComponent<PlayMenuManager>() : nullptr;
    if (!menu) {
        state.SkipWithError("the race did not start");
        return;
    }
    menu->SwitchCamera();  // to the driver's seat
    // As the window draws: interpolated poses and every onPreRender (the cockpit shows
    // itself and turns its mirror on there).
    auto frame = [&] {
        auto t0 = Clock::now();
        run.engine.frame(16667, [&] {
            run.engine.beginRender();
            run.renderer.render(run.engine, kWidth, kHeight);
            run.engine.endRender();
        });
        ctx->swap();
        glFinish();
        return msSince(t0);
    };
    QualityProfile with = qualityProfile(level, true), without = with;
    with.rearViewHeight = std::max(with.rearViewHeight, qualityProfile(1, true).rearViewHeight);
    without.rearViewHeight = 0;
    for (int i = 0; i < 10; ++i) frame();
    double cpu[2] = {0, 0}, wall = 0;
    int frames[2] = {0, 0}, mirrorCalls = 0, mirrorFrames = 0;
    for (auto _ : state) {
        for (int v = 0; v < 2; ++v) {
            run.renderer.overrideProfile(v ? &without : &with);
            frame();
            const double c0 = cpuMs();
            for (int i = 0; i < 50; ++i) {
                wall += frame();
                // Between the mirror's refreshes a frame shows the picture before it.
                const int calls = run.renderer.stats().rearViewDrawCalls;
                if (v == 0) mirrorCalls = std::max(mirrorCalls, calls);
                if (v == 0 && calls > 0) ++mirrorFrames;
            }
            cpu[v] += cpuMs() - c0;
            frames[v] += 50;
        }
        state.SetIterationTime(wall / 1000.0);
        wall = 0;
    }
    const double withS = cpu[0] / std::max(frames[0], 1) * 400 / 1000;
    const double withoutS = cpu[1] / std::max(frames[1], 1) * 400 / 1000;
    state.counters["cpu_s_400_with"] = withS;
    state.counters["cpu_s_400_without"] = withoutS;
    state.counters["extra_percent"] = withoutS > 0 ? 100.0 * (withS / withoutS - 1) : 0;
    state.counters["mirror_draw_calls"] = mirrorCalls;
    state.counters["mirror_height"] = with.rearViewHeight;
    state.counters["mirror_drawn_share"] = double(mirrorFrames) / std::max(frames[0], 1);
}
BENCHMARK(BM_RenderRearView)
    ->DenseRange(0, 2)
    ->Iterations(8)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
