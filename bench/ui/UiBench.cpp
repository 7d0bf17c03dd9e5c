// Per-frame interface costs on the CPU: laying out a race HUD's worth of elements and
// turning them into triangles, and one pointer hit test through them.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/FontAtlas.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiMeshBuilder.h"
#include "platform/ui/UiSystem.h"
#include "scenes/ui/MainMenuScene.h"
#include "scenes/ui/RaceHud.h"

using namespace lap;

namespace {

// `panels` rounded panels with a shadow, each holding a label and a button with an icon:
// 24 panels is about what the race screen shows at once.
void buildHud(Engine& engine, int panels) {
    SceneObject& canvas = engine.createObject("CANVAS");
    canvas.addComponent<Canvas>();
    for (int i = 0; i < panels; ++i) {
        SceneObject& p = engine.createObject("Panel", &canvas);
        auto& rt = p.addComponent<RectTransform>();
        rt.anchorMin = rt.anchorMax = {float(i % 6) / 6.0f, float(i / 6) / 4.0f};
        rt.pivot = {0, 0};
        rt.size = {180, 120};
        auto& img = p.addComponent<Image>();
        img.rounded = 18;
        img.shadowSize = 8;
        img.gradient = true;
        SceneObject& label = engine.createObject("Label", &p);
        label.addComponent<RectTransform>().size = {160, 40};
        label.addComponent<Text>().text = "LAP " + std::to_string(i % 3 + 1) + "/3";
        SceneObject& b = engine.createObject("Button", &p);
        auto& brt = b.addComponent<RectTransform>();
        brt.size = {40, 40};
        brt.anchoredPosition = {60, -30};
        b.addComponent<Image>().rounded = 20;
        b.addComponent<Button>();
    }
}

const FontAtlas& font() {
    static FontAtlas f;
    if (!f.loaded()) f.load("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    return f;
}

void BM_UiLayout(benchmark::State& state) {
    Engine engine;
    buildHud(engine, int(state.range(0)));
    size_t n = 0;
    for (auto _ : state) {
        auto lay = UiLayout::build(engine, 1920, 1080);
        n = lay.size();
        benchmark::DoNotOptimize(lay.data());
    }
    state.counters["elements"] = double(n);
    state.counters["per_element"] =
        benchmark::Counter(double(n) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UiLayout)->Arg(24)->Arg(96);

void BM_UiMesh(benchmark::State& state) {
    Engine engine;
    buildHud(engine, int(state.range(0)));
    auto lay = UiLayout::build(engine, 1920, 1080);
    UiMeshBuilder mesh(&font(), &font());
    for (auto _ : state) {
        mesh.build(lay);
        benchmark::DoNotOptimize(mesh.vertices().data());
    }
    state.counters["quads"] = double(mesh.quads());
    state.counters["draw_calls"] = double(mesh.commands().size());
}
BENCHMARK(BM_UiMesh)->Arg(24)->Arg(96);

void BM_UiHitTest(benchmark::State& state) {
    Engine engine;
    buildHud(engine, int(state.range(0)));
    UiSystem ui(engine);
    ui.setFramebufferSize(1920, 1080);
    for (auto _ : state) benchmark::DoNotOptimize(ui.buttonAt(700, 500));
}
BENCHMARK(BM_UiHitTest)->Arg(24)->Arg(96);

}  // namespace

// The game's own screens, as the renderer sees them every frame: the race screen (five
// cars, the minimap with its picture) and the main menu with its busiest panel open.
void BM_ScreenFrame(benchmark::State& state) {
    Engine engine;
    // Assembled as a scene is, without the game state around it: the screens' controllers
    // would complain of it in the log, which the frames measured here never run anyway.
    log::setLevel(log::Level::Off);
    if (state.range(0) == 0) {
        RaceHudOptions options;
        options.cars = 5;
        options.circuitPicture = std::make_shared<Texture>();
        options.circuitPicture->width = options.circuitPicture->height = 1;
        options.circuitPicture->rgba = {255, 255, 255, 255};
        options.pictureMapping.size = 1;
        buildRaceHud(engine.activeScene(), options);
        state.SetLabel("race screen");
    } else {
        MainMenuScene menu = assembleMainMenu(engine.activeScene(), {});
        menu.mainPanel->setActive(false);
        menu.controlsPanel->setActive(true);
        state.SetLabel("main menu, controls panel");
    }
    log::setLevel(log::Level::Info);
    UiMeshBuilder mesh(&font(), &font());
    size_t n = 0;
    for (auto _ : state) {
        auto lay = UiLayout::build(engine, 1920, 1080);
        mesh.build(lay);
        n = lay.size();
        benchmark::DoNotOptimize(mesh.vertices().data());
    }
    state.counters["elements"] = double(n);
    state.counters["quads"] = double(mesh.quads());
    state.counters["draw_calls"] = double(mesh.commands().size());
}
BENCHMARK(BM_ScreenFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
