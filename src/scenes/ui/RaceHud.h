#pragma once
// The race screen: the canvas "CANVAS" with the in-race controls, the race information
// (place, lap, both clocks, speed, minimap), the countdown, the pause panel, the result
// panel and the black cover. The builder returns a handle to everything the race scene
// wires up: the menu controller's fields, the standings' texts, the clocks' texts, the
// minimap and its markers, and every button (bind their onClick to the controller).
//
//     RaceHud hud = buildRaceHud(scene, {.cars = 3, .laps = 3, .circuitPicture = map.picture,
//                                        .pictureMapping = {map.worldMin, map.metresPerPixel,
//                                        map.size}});
//     auto& menu = hud.canvas->addComponent<PlayMenuManager>();
//     menu.gameMenu = hud.gameMenu;  ...
//     hud.pauseButton->onClick = [m = Ref<PlayMenuManager>(&menu)] { m->PauseScene(); };
#include <string>
#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/ui/Ui.h"
#include "scenes/ui/UiKit.h"

namespace lap {

class BlipGUI;
class MiniMapGUI;
class MiniMapPicture;
class VirtualControls;
class YourLaps;

// How the circuit picture covers the world: world x, z of its south-west corner, metres
// per pixel and its size in pixels (square), rows running from the north edge.
struct MapPictureMapping {
    Vec2 worldMin{0, 0};
    float metresPerPixel = 1;
    int size = 0;
};

struct RaceHudOptions {
    int cars = 3;          // the place reads "1/3" or "1/5"; one minimap marker per car
    int laps = 3;          // "LAP 2/3"
    float mapZoom = 1.2f;  // minimap units per metre
    bool lockMapRotation = false;
    TexturePtr circuitPicture;  // minimap background; none: a plain radar disc
    MapPictureMapping pictureMapping;
    Color playerColours[3] = {ui::kPlayerColours[0], ui::kPlayerColours[1], ui::kPlayerColours[2]};
    Color opponentColours[4] = {ui::kOpponentColours[0], ui::kOpponentColours[1],
                                ui::kOpponentColours[2], ui::kOpponentColours[3]};
};

struct RaceHud {
    Ref<SceneObject> canvas;  // "CANVAS": add PlayMenuManager and its AudioSource here

    // PlayMenuManager's layers.
    Ref<CanvasGroup> gameMenu;  // driving controls, pause and camera buttons
    Ref<CanvasGroup> infoMenu;  // place, lap, clocks, speed, minimap
    Ref<CanvasGroup> pauseBtn;
    Ref<CanvasGroup> camBtn;
    Ref<SceneObject> introMenu;  // the countdown overlay
    Ref<SceneObject> pauseMenu;
    Ref<CanvasGroup> finishMenu;   // starts transparent and inert
    Ref<SceneObject> blackScreen;  // starts inactive
    Ref<CanvasGroup> rescueFade;   // the rescue's black screen, transparent and inactive
    Ref<SceneObject> wrongWay;     // "WRONG WAY", inactive

    // The on-screen driving controls (already bound to `controls`).
    Ref<VirtualControls> controls;
    Ref<Button> steerLeft, steerRight, accelerate, brake;

    // Buttons to bind.
    Ref<Button> pauseButton;       // -> PauseScene
    Ref<Button> cameraButton;      // -> SwitchCamera
    Ref<Button> rescueButton;      // -> Rescue::request
    Ref<Button> resumeButton;      // pause panel -> ResumeScene
    Ref<Button> restartButton;     // pause panel -> Retry or LoadSceneWithAdd(this circuit)
    Ref<Button> menuButton;        // pause panel -> GoToMenu
    Ref<Button> replayButton;      // result panel, labelled by retryOrRestartText
    Ref<Button> finishMenuButton;  // result panel -> GoToMenu

    // ScenePlayManager's texts.
    Ref<Text> playerPositionText;  // "1".."5" (the "/3" beside it is fixed)
    Ref<Text> playerLapText;       // "1", "2"... (the "LAP" and "/3" are fixed)
    Ref<Text> countdownText;
    Ref<YourLaps> yourLaps;  // the result panel's lap list: give it the finish line
    Ref<Text> winOrLoseText;
    Ref<Text> finalPositionText;
    Ref<Text> retryOrRestartText;
    // The speed readout's text ("187"; "KM/H" is fixed).
    Ref<Text> speedText;
    Ref<Text> reverseSign;

    // The clocks' objects (add RaceTimer, LapTimer, ShowTimer there) and their texts.
    Ref<SceneObject> timerTotal, timerLap, timerFinal;
    ui::ClockTexts totalClock, lapClock, finalClock;

    // The minimap: set its target (the player's car or a tracker of it) and the
    // opponents' markers' targets. blips[0] is the player's (isPlayer, follows "Player").
    Ref<MiniMapGUI> miniMap;
    std::vector<Ref<BlipGUI>> blips;
    Ref<RawImage> mapPicture;  // empty without a circuit picture
};

RaceHud buildRaceHud(Scene& scene, const RaceHudOptions& options);

}  // namespace lap
