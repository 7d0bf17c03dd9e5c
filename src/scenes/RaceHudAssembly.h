#pragma once
// The race screen on "CANVAS" wired to the race: the in-race menu with its panels and
// buttons, the clocks, the standings' texts, the speed readout and the minimap with a
// marker for every car.
#include <vector>

#include "platform/ui/Ui.h"

namespace lap {

class PlayMenuManager;
class Scene;
class SceneObject;
class ScenePlayManager;
class YourLaps;
struct CircuitGeometry;

struct RaceHudParts {
    PlayMenuManager* menu = nullptr;
    Ref<CanvasGroup> rescueFade;
    Ref<Button> rescueButton;  // bound by the scene, which owns the rescue
    Ref<YourLaps> yourLaps;    // the result panel's lap list, told the finish line by the scene
};

// `opponents` are the opponents' cars in slot order (their markers follow them).
RaceHudParts assembleRaceHud(Scene& scene, ScenePlayManager& spm,
                             const std::vector<SceneObject*>& opponents,
                             const CircuitGeometry& geometry);

}  // namespace lap
