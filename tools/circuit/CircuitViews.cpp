// Pictures of the circuits as the game's renderer draws them: the circuit's scene objects
// (its chunks and checkpoint gates) under a sun, seen from a few places along the track.
//
//   lapline_circuit_views [--out DIR] [--quality 0|1|2] [2] [3]
//
// Uses a hidden window; with no display it falls back to SDL's offscreen driver.
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/GlContext.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/SceneRenderer.h"
#include "scenes/circuit/CircuitVisuals.h"
#include "state/SceneContract.h"

using namespace lap;

namespace {

// One picture to take: the name ends up in the PNG's file name, and eye and target are world
// positions.
struct View {
    std::string name;
    Vec3 eye, target;
};

// Where to look from: behind the player's grid slot; over the track before its steepest
// climb and descent; and high above one corner of the circuit.
std::vector<View> viewsOf(const CircuitGeometry& g) {
    std::vector<View> v;
    CircuitPose p = g.playerStart();
    Vec3 fwd = p.rotation * kForward;
    v.push_back({"grid", p.position - fwd * 8.0f + Vec3(0, 2.6f, 0),
                 p.position + fwd * 30.0f + Vec3(0, 1, 0)});
    float upAt = 0, downAt = 0, up = 0, down = 0;
    // The grade is sampled every 2 units along the centre line. Both extremes start at 0, so a
    // circuit that never climbs keeps up at 0 and gets no climb view; among equal grades the first
    // one wins.
    for (float s = 0; s < g.length(); s += 2) {
        float gr = g.centre.frameAt(s).grade;
        if (gr > up) up = gr, upAt = s;
        if (gr < down) down = gr, downAt = s;
    }
    // Slopes of 5% or less are passed over, so a circuit yields two to four views: grid and aerial
    // are there for every circuit, climb and descent only where the track is steep enough.
    if (up > 0.05f) {
        TrackFrame f = g.centre.frameAt(upAt - 50);
        v.push_back({"climb", f.position + f.up * 2.4f - f.tangent * 6.0f,
                     g.centre.frameAt(upAt + 10).position + Vec3(0, 1.5f, 0)});
    }
    if (down < -0.05f) {
        TrackFrame f = g.centre.frameAt(downAt - 60);
        v.push_back({"descent", f.position + f.up * 2.4f - f.tangent * 6.0f,
                     g.centre.frameAt(downAt - 10).position});
    }
    // The offsets scale with the map, so that circuits of different size are framed alike. With an
    // extent of 1000 the eye stands 450 back in x, 500 back in z and 320 up. The map centre is
    // two-dimensional: its y is the world's z.
    float extent = g.map.extent();
    Vec3 c(g.map.centre().x, 0, g.map.centre().y);
    v.push_back({"aerial", c + Vec3(-0.45f * extent, 0.32f * extent, -0.5f * extent), c});
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out = ".";
    int quality = 2;
    std::vector<int> circuits;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--out" && i + 1 < argc)
            out = argv[++i];
        else if (a == "--quality" && i + 1 < argc)
            quality = std::atoi(argv[++i]);
        else
            circuits.push_back(std::atoi(a.c_str()));
    }
    if (circuits.empty()) circuits = {contract::kCircuit01, contract::kCircuit02};

    // This has to come before the context is created, because SDL settles on its video driver when
    // video starts.
    if (!std::getenv("DISPLAY")) preferOffscreenVideo();
    GlContextOptions o;
    o.width = 1280;
    o.height = 720;
    o.visible = false;
    o.resizable = false;
    o.vsync = false;
    std::string why;
    auto ctx = GlContext::create(o, &why);
    if (!ctx) {
        std::fprintf(stderr, "no GL context: %s\n", why.c_str());
        return 1;
    }
    int failures = 0;
    for (int number : circuits) {
        // The geometry is generated once per circuit and shared by its views. The scene builder
        // below captures it by reference, so it has to outlive each view's engine.
        CircuitGeometry g = generateCircuitGeometry(loadCircuit(number));
        for (const View& view : viewsOf(g)) {
            Engine engine;
            engine.quality().setLevel(quality);
            // Stays null until the scene builder runs during loadSceneNow, which is why the camera
            // is posed only after that call.
            SceneObject* camera = nullptr;
            engine.registerScene({number,
                                  g.data.name,
                                  [&](Scene& s) {
                                      buildCircuitVisuals(s, g);
                                      buildCheckpointObjects(s, g);
                                      s.create("Settings").addComponent<RenderSettings>();
                                      SceneObject& sun = s.create("Sun");
                                      sun.addComponent<DirectionalLight>();
                                      sun.transform().setLocalEulerAngles({48, 35, 0});
                                      camera = &s.create("Main Camera");
                                      camera->setTag(std::string(contract::kTagMainCamera));
                                      camera->addComponent<Camera>();
                                  },
                                  {}});
            engine.loadSceneNow(number);
            camera->transform().setPositionAndRotation(view.eye,
                                                       lookRotation(view.target - view.eye));
            SceneRenderer renderer;
            if (!renderer.init(&why)) {
                std::fprintf(stderr, "renderer: %s\n", why.c_str());
                return 1;
            }
            ctx->makeCurrent();
            int w, h;
            // The frame and the PNG take the size the context reports, which need not be the 1280
            // by 720 asked for.
            ctx->drawableSize(w, h);
            // The first frame compiles shaders: time the ones after it.
            std::vector<double> ms;
            for (int f = 0; f < 8; ++f) {
                auto t0 = std::chrono::steady_clock::now();
                renderer.render(engine, w, h);
                // Waits until the GPU has finished, so the interval covers the drawing itself and
                // not just the queueing of commands.
                glFinish();
                ms.push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                        .count());
            }
            // Sorting starts at the second entry, which leaves the first frame out. Of the 8
            // times, entries 1 to 7 are sorted and the median is entry 1 + 7 / 2 = 4.
            std::sort(ms.begin() + 1, ms.end());
            double median = ms[1 + (ms.size() - 1) / 2];
            // File names count circuits from one less than their scene number: number 2 gives
            // circuit01-grid.png.
            std::string path =
                out + "/" + "circuit0" + std::to_string(number - 1) + "-" + view.name + ".png";
            // A picture that cannot be written is counted and the run goes on; the count only
            // turns the exit code to 1 at the end.
            if (!writePng(path, readFramebuffer(w, h))) ++failures;
            const RenderStats& st = renderer.stats();
            std::printf("%s: %d draw calls, %ld triangles, %d culled, %.1f ms a frame\n",
                        path.c_str(), st.drawCalls, st.triangles, st.culled, median);
            // This extra frame comes after the picture was read and the median taken, so timing
            // the passes affects neither.
            if (std::getenv("LAPLINE_PASS_TIMING")) {
                renderer.setPassTiming(true);
                renderer.render(engine, w, h);
                std::printf(
                    "  passes: shadow %.1f, opaque %.1f, sky %.1f, transparent %.1f, present %.1f "
                    "ms\n",
                    st.shadowMs, st.opaqueMs, st.skyMs, st.transparentMs, st.presentMs);
            }
        }
    }
    return failures ? 1 : 0;
}
