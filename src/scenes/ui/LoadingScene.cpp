#include "scenes/ui/LoadingScene.h"

#include <algorithm>

#include "ads/AdmobManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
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

LoadingScene assembleLoadingScene(Scene& scene, const LoadingAssets& assets) {
    LoadingScene out;
    out.admob = &addAdmobManager(scene);

    // The circuit the loader is about to open (the first one when no game state runs).
    int circuit = GameManager::GM ? GameManager::GM->circuitSelected - contract::kCircuit01 : 0;
    circuit = std::clamp(circuit, 0, 1);

    SceneObject& canvas = canvasObject(scene, "LoadingCanvas", 0);
    out.canvas = &canvas;
    SceneObject& screen = fill(canvas, "LoadingScreen");
    titleBackdrop(screen, "LoadingBackdrop");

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

    // The circuit itself, large on the right, in a round glass frame.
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

    // A racing tip.
    const std::vector<std::string>& tips = assets.tips.empty() ? racingTips() : assets.tips;
    int which = assets.tip;
    if (which < 0 || which >= int(tips.size()))
        which = int(scene.engine().random()() % uint64_t(tips.size()));
    SceneObject& tipCard = box(screen, "TipCard", {0, 0}, {0, 0}, {70, 150}, {600, 150});
    glass(tipCard, 22, 0.7f);
    SceneObject& chip = box(tipCard, "TipChip", {0, 1}, {0, 0.5f}, {24, -34}, {84, 30});
    plate(chip, kAccent, 15);
    label(chip, "TipChipText", {0.5f, 0.5f}, {0, 0}, {84, 30}, "TIP", 16, kInk).letterSpacing = 2;
    Text& tip = label(tipCard, "TipText", {0, 0}, {24 + 276, 56}, {552, 76}, tips[size_t(which)],
                      22, kWhite, TextAlign::Left);
    tip.bold = false;
    tip.lineSpacing = 1.3f;
    out.tip = &tip;

    // The loader's cover: over the picture once loading starts, under the bar.
    SceneObject& black = fill(canvas, "BlackScreen");
    black.addComponent<Image>().color = {0, 0, 0, 1};
    black.setActive(false);
    out.blackScreen = &black;

    SceneObject& progress = fill(canvas, "LoadingProgress");
    Text& loading = label(progress, "LoadingLabel", {0, 0}, {70 + 150, 96}, {300, 32}, "LOADING",
                          24, kWhite, TextAlign::Left);
    loading.letterSpacing = 5;
    loading.shadow = true;
    out.loadingLabel = &loading;
    Text& percent = label(progress, "LoadingPercent", {1, 0}, {-70 - 100, 96}, {200, 32}, "0%", 24,
                          kAccent, TextAlign::Right);
    percent.shadow = true;
    out.percent = &percent;
    SceneObject& track = box(progress, "LoadingTrack", {0.5f, 0}, {0.5f, 0}, {0, 56}, {1140, 16});
    auto& ti = plate(track, {1, 1, 1, 0.1f}, 8);
    ti.outlineWidth = 1;
    ti.outlineColor = {1, 1, 1, 0.12f};
    SceneObject& barFill = track.scene()->create("LoadingFill", &track);
    auto& rt = barFill.addComponent<RectTransform>();
    rt.anchorMin = {0, 0};
    rt.anchorMax = {0, 1};
    rt.size = {0, 0};
    auto& fillImage = plate(barFill, kAccent, 8);
    fillImage.gradient = true;
    fillImage.horizontalGradient = true;
    fillImage.colorBottom = {1.0f, 0.9f, 0.45f, 1};
    out.barFill = &rt;

    auto& loader = canvas.addComponent<LevelLoader>();
    loader.blackScreen = &black;
    loader.admob = out.admob;
    out.loader = &loader;
    auto& bar = progress.addComponent<LoadingProgressBar>();
    bar.loader = &loader;
    bar.fill = &rt;
    bar.percent = &percent;
    out.progressBar = &bar;
    canvas.addComponent<LoadingMusic>();
    return out;
}

}  // namespace lap
