#pragma once
// The race screen on "CANVAS" wired to the race: the in-race menu with its panels and
// buttons, the clocks, the standings' texts, the speed readout and the minimap.
namespace lap {

class PlayMenuManager;
class Scene;
class ScenePlayManager;
struct CircuitGeometry;

struct RaceHudParts {
    PlayMenuManager* menu = nullptr;
};

RaceHudParts assembleRaceHud(Scene& scene, ScenePlayManager& spm, int cars, const CircuitGeometry* geometry);

}  // namespace lap
