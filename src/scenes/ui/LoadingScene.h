#pragma once
// The loading scene: the loader, the chosen circuit's picture, name, laps and cars, a
// racing tip, and at the bottom the "LOADING" label with a progress bar that shows the
// loader's progress (the value it writes to the log). The loader's black cover comes up
// over the picture after its wait; the bar and its label stay above it.
#include <string>
#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/ui/Ui.h"
#include "scenes/ui/CircuitCards.h"

namespace lap {

class AdmobManager;
class LevelLoader;
class LoadingProgressBar;

struct LoadingAssets : CircuitCards {
    std::vector<std::string> tips;  // empty: the game's own
    int tip = -1;                   // which one; -1: drawn at random
};

struct LoadingScene {
    Ref<LevelLoader> loader;
    Ref<LoadingProgressBar> progressBar;
    Ref<AdmobManager> admob;
    Ref<SceneObject> canvas, blackScreen;
    Ref<RawImage> circuitPicture;  // empty without a picture for the circuit
    Ref<Text> circuitName, circuitInfo, tip, loadingLabel, percent;
    Ref<RectTransform> barFill;
};

// The game's racing tips.
const std::vector<std::string>& racingTips();

LoadingScene assembleLoadingScene(Scene& scene, const LoadingAssets& assets);

}  // namespace lap
