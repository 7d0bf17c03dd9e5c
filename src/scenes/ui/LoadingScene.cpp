#include "scenes/ui/LoadingScene.h"

#include <algorithm>

#include "ads/AdmobManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/render/gl/ShaderWarmUp.h"
#include "scenes/Scenes.h"
#include "scenes/ui/LoadingMusic.h"
#include "scenes/ui/LoadingProgressBar.h"
#include "scenes/ui/UiKit.h"
#include "screens/LevelLoader.h"
#include "state/GameManager.h"
#include "state/SceneContract.h"

namespace lap {

using namespace ui;

const std::vector<std::string>& racingTips() {
    static const std::vector<std::string> tips = {
        "Brake before the corner, not in it:\nyou come out of it faster.",
        "Slide your thumb from one arrow to the other\nto steer without lifting it.",
        "Your best lap is kept for every circuit.\nBeat it and it is yours.",
        "Opponents push harder while you lead them.\nStay ahead all the way to the line.",
        "Wide into the corner, close to the inside,\nwide out again: that is the racing line.",
        "The minimap turns with your car:\nup on the map is straight ahead.",
        "The camera button switches between\nthe chase view and the cockpit.",
    };
    return tips;
}

namespace {

// The screen behind everything: the title backdrop over the whole canvas.
SceneObject& loadingScreen(SceneObject& canvas, const std::string& name) {
    SceneObject& screen = fill(canvas, name);
    titleBackdrop(screen, "LoadingBackdrop");
    return screen;
}

// "NEXT RACE", the circuit's name, and its laps and cars.
void circuitHeading(SceneObject& screen, const LoadingAssets& assets, int circuit,
                    LoadingScene& out) {
    caption(screen, "NextRace", {0, 1}, {220, -82}, {300, 24}, "NEXT RACE", 20, kAccent).align =
        TextAlign::Left;
    Text& name = label(screen, "CircuitName", {0, 1}, {420, -136}, {700, 74},
                       assets.circuitName[circuit], 62, kWhite, TextAlign::Left);
    name.letterSpacing = 3;
    name.shadow = true;
    name.outlineWidth = 1.5f;
    out.circuitName = &name;
    Text& info = caption(screen, "CircuitInfo", {0, 1}, {420, -196}, {700, 28},
                         assets.circuitInfo(circuit), 22, kMuted);
    info.align = TextAlign::Left;
    out.circuitInfo = &info;
}

// The circuit itself, large on the right, in a round glass frame (its name without a
// picture).
void circuitFrame(SceneObject& screen, const LoadingAssets& assets, int circuit,
                  LoadingScene& out) {
    SceneObject& frame = box(screen, "CircuitFrame", {1, 0.5f}, {1, 0.5f}, {-70, 40}, {440, 440});
    auto& fi = glass(frame, 220, 0.6f);
    fi.outlineColor = {1, 1, 1, 0.22f};
    if (const TexturePtr& tex = assets.circuitPicture[circuit]) {
        SceneObject& pic = at(frame, "CircuitPicture", {0.5f, 0.5f}, {0, 0}, {380, 380});
        auto& raw = pic.addComponent<RawImage>();
        raw.texture = tex;
        raw.raycastTarget = false;
        out.circuitPicture = &raw;
    } else {
        label(frame, "CircuitPictureMissing", {0.5f, 0.5f}, {0, 0}, {380, 60},
              assets.circuitName[circuit], 30, {1, 1, 1, 0.35f});
    }
}

// A racing tip on a glass card.
void tipCard(SceneObject& screen, const std::string& text, LoadingScene& out) {
    SceneObject& card = box(screen, "TipCard", {0, 0}, {0, 0}, {70, 150}, {600, 150});
    glass(card, 22, 0.7f);
    SceneObject& chip = box(card, "TipChip", {0, 1}, {0, 0.5f}, {24, -34}, {84, 30});
    plate(chip, kAccent, 15);
    label(chip, "TipChipText", {0.5f, 0.5f}, {0, 0}, {84, 30}, "TIP", 16, kInk).letterSpacing = 2;
    Text& tip = label(card, "TipText", {0, 0}, {24 + 276, 56}, {552, 76}, text, 22, kWhite,
                      TextAlign::Left);
    tip.bold = false;
    tip.lineSpacing = 1.3f;
    out.tip = &tip;
}

// The chosen tip: the one asked for, or one drawn at random.
int chosenTip(Scene& scene, const LoadingAssets& assets, const std::vector<std::string>& tips) {
    int which = assets.tip;
    if (which < 0 || which >= int(tips.size()))
        which = int(scene.engine().random()() % uint64_t(tips.size()));
    return which;
}

// The loader's cover: over the picture while an interstitial shows, under the bar.
void loaderCover(SceneObject& canvas, LoadingScene& out) {
    SceneObject& black = fill(canvas, "BlackScreen");
    black.addComponent<Image>().color = {0, 0, 0, 1};
    black.setActive(false);
    out.blackScreen = &black;
}

// "LOADING", the percentage and the bar along the bottom, filled to `shown`. The row is a
// child of its own, so the bar can keep it hidden until the load starts.
SceneObject& progressRow(SceneObject& canvas, float shown, LoadingScene& out) {
    SceneObject& progress = fill(canvas, "LoadingProgress");
    SceneObject& row = fill(progress, "LoadingRow");
    out.progressRow = &row;
    Text& loading = label(row, "LoadingLabel", {0, 0}, {70 + 150, 96}, {300, 32}, "LOADING", 24,
                          kWhite, TextAlign::Left);
    loading.letterSpacing = 5;
    loading.shadow = true;
    out.loadingLabel = &loading;
    Text& percent = label(row, "LoadingPercent", {1, 0}, {-70 - 100, 96}, {200, 32},
                          LoadingProgressBar::percentText(shown), 24, kAccent, TextAlign::Right);
    percent.shadow = true;
    out.percent = &percent;
    SceneObject& track = box(row, "LoadingTrack", {0.5f, 0}, {0.5f, 0}, {0, 56}, {1140, 16});
    auto& ti = plate(track, {1, 1, 1, 0.1f}, 8);
    ti.outlineWidth = 1;
    ti.outlineColor = {1, 1, 1, 0.12f};
    SceneObject& barFill = track.scene()->create("LoadingFill", &track);
    auto& rt = barFill.addComponent<RectTransform>();
    rt.anchorMin = {0, 0};
    rt.anchorMax = {shown, 1};
    rt.size = {0, 0};
    auto& fillImage = plate(barFill, kAccent, 8);
    fillImage.gradient = true;
    fillImage.horizontalGradient = true;
    fillImage.colorBottom = {1.0f, 0.9f, 0.45f, 1};
    out.barFill = &rt;
    return progress;
}

// The loader, the bar that follows it, and the race music while the circuit loads.
void loadingControllers(SceneObject& canvas, SceneObject& progress, LoadingScene& out) {
    auto& loader = canvas.addComponent<LevelLoader>();
    loader.blackScreen = out.blackScreen;
    loader.admob = out.admob;
    out.loader = &loader;
    auto& bar = progress.addComponent<LoadingProgressBar>();
    bar.loader = &loader;
    bar.fill = out.barFill;
    bar.percent = out.percent;
    bar.row = out.progressRow;
    out.progressBar = &bar;
    canvas.addComponent<LoadingMusic>();
}

// Takes the race's opening card away for good the first time the cover under it goes.
// While it shows, the window's renderers draw whatever the race will draw once, unseen, so
// the driver builds its shaders now rather than in the middle of the race.
class OpeningCardLifetime : public Cloneable<OpeningCardLifetime> {
public:
    void onStart() override {
        if (gl::ShaderWarmUp* warmUp = engine().service<gl::ShaderWarmUp>()) warmUp->request(false);
    }
    void onDisable() override { object().setActive(false); }
};

}  // namespace

LoadingScene assembleLoadingScene(Scene& scene, const LoadingAssets& assets) {
    LoadingScene out;
    out.admob = &addAdmobManager(scene);
    // The circuit the loader is about to open (the first one when no game state runs).
    int circuit = GameManager::GM ? GameManager::GM->circuitSelected - contract::kCircuit01 : 0;
    circuit = std::clamp(circuit, 0, 1);

    SceneObject& canvas = canvasObject(scene, "LoadingCanvas", 0);
    out.canvas = &canvas;
    SceneObject& screen = loadingScreen(canvas, "LoadingScreen");
    circuitHeading(screen, assets, circuit, out);
    circuitFrame(screen, assets, circuit, out);
    const std::vector<std::string>& tips = assets.tips.empty() ? racingTips() : assets.tips;
    int tip = chosenTip(scene, assets, tips);
    tipCard(screen, tips[size_t(tip)], out);
    loaderCover(canvas, out);
    SceneObject& progress = progressRow(canvas, 0, out);
    loadingControllers(canvas, progress, out);
    return out;
}

SceneObject& addOpeningCard(SceneObject& cover) {
    // The loading screen's last frame: its black cover with the bar full over it.
    LoadingScene parts;
    SceneObject& card = fill(cover, "OpeningCard");
    progressRow(card, 1, parts);
    card.addComponent<OpeningCardLifetime>();
    return card;
}

}  // namespace lap
