#pragma once
// The loading scene: the loader, the chosen circuit's picture, name, laps and cars, a
// racing tip, and at the bottom the "LOADING" label with a progress bar that shows the
// loader's progress (the value it writes to the log). The loader's black cover comes up
// over the picture only while an interstitial shows; the bar and its label stay above it.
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
    Ref<SceneObject> canvas, blackScreen, progressRow;
    Ref<RawImage> circuitPicture;  // empty without a picture for the circuit
    Ref<Text> circuitName, circuitInfo, tip, loadingLabel, percent;
    Ref<RectTransform> barFill;
};

// The game's racing tips.
const std::vector<std::string>& racingTips();

LoadingScene assembleLoadingScene(Scene& scene, const LoadingAssets& assets);

// The loading screen as its last frame showed it (the black cover, the bar full over it),
// on the race's opening cover, so that the way from the loading scene to the race shows
// no other frame. It goes for good the first time the cover does: a cover raised later
// (leaving the race) is plain black.
SceneObject& addOpeningCard(SceneObject& cover);

}  // namespace lap
