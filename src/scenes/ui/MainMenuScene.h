#pragma once
// The main menu scene: the menu controller, the six panels (main, selection with its car
// and circuit steps, options, controls) and the buttons that move between them, the
// black cover, the ad manager, and the 3D showroom (camera, sun, turntable) behind.
// Usable with the mouse, touch, and the keyboard or a controller (arrows / d-pad move the
// highlight, Enter / A press; each panel's main button takes the highlight when it opens).
//
//     engine.registerScene({kMainMenuIndex, "MainMenu", [assets](Scene& s) { assembleMainMenu(s,
//     assets); }, {}});
//
// The returned handles give the record texts (add BestLap, CircuitTimer and
// CircuitPosition on the objects named there) and every button.
#include <functional>
#include <string>

#include "platform/core/SceneObject.h"
#include "platform/ui/Ui.h"
#include "scenes/ui/CircuitCards.h"
#include "scenes/ui/MenuSelectionView.h"
#include "scenes/ui/UiKit.h"

namespace lap {

class CarSelectionShow;
class CircuitSelectionShow;
class MainMenuManager;
class UpdateOptions;

struct MainMenuAssets : CircuitCards {
    // Builds the preview model of car 0, 1 or 2 under `parent` (the turntable) and returns
    // it. Without it the turntable stays empty.
    std::function<SceneObject&(Scene&, int car, SceneObject& parent)> makeCarPreview;
    CarCard cars[3] = {{"STRADA GT", 0.62f, 0.7f, 0.86f},
                       {"FURIA R", 0.84f, 0.76f, 0.6f},
                       {"VOLTA X", 0.95f, 0.62f, 0.52f}};
    float carViewerSpeed = 22;  // degrees per second
};

struct MainMenuScene {
    Ref<MainMenuManager> manager;
    Ref<CarSelectionShow> carShow;
    Ref<CircuitSelectionShow> circuitShow;
    Ref<UpdateOptions> updateOptions;
    Ref<MenuSelectionView> selectionView;

    Ref<SceneObject> canvas;
    Ref<SceneObject> blackScreen;
    Ref<SceneObject> mainPanel, selectionPanel, carPanel, circuitPanel, optionsPanel, controlsPanel;
    Ref<SceneObject> carShowcase;  // carries CarSelectionShow: shown with the main and car panels
    Ref<SceneObject> camera, sun;
    Ref<Transform> carViewer;
    Ref<SceneObject> carPreview[3];    // empty without makeCarPreview
    Ref<SceneObject> circuitImage[2];  // the objects CircuitSelectionShow switches

    // Main panel.
    Ref<Button> play, options, controls, quit;
    // Car step.
    Ref<Button> carBack, carPrev, carNext, carContinue;
    // Circuit step.
    Ref<Button> circuitBack, circuitPrev, circuitNext, start;
    // Options and controls.
    Ref<Button> sound, quality, optionsBack, controlsBack;
    Ref<Button> musicVolume, effectsVolume, fullScreen, steering, deadZone, speedSteering, ghost;

    Ref<Text> soundText, qualityText;  // "SoundText", "QualityText"
    Ref<Text> musicVolumeText, effectsVolumeText, fullScreenText, steeringText, deadZoneText,
        speedSteeringText, ghostText;
    Ref<Text> carName, circuitName;

    // The selected circuit's records: BestLap goes on bestLapObject (its texts below),
    // CircuitTimer on bestTimeObject, CircuitPosition on bestPlace's object.
    Ref<SceneObject> bestLapObject, bestTimeObject;
    ui::ClockTexts bestLap, bestTime;
    Ref<Text> bestPlace;
};

MainMenuScene assembleMainMenu(Scene& scene, const MainMenuAssets& assets);

}  // namespace lap
