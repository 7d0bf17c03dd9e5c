/*
 * Builds the race screen's widgets and connects them to the objects that run the race. The widgets
 * come first, because the menu, the standings, the clocks and the signs are then handed references
 * to them. The opponents' cars must already exist, since the markers take their transforms here.
 * Button actions are bound last and go through the menu, and the parts that the scene has to
 * finish connecting are returned.
 */
#include "scenes/RaceHudAssembly.h"

#include "hud/BlipGUI.h"
#include "hud/MapTargetFinder.h"
#include "hud/MiniMapGUI.h"
#include "hud/WrongWay.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "race/LapTimer.h"
#include "race/RaceTimer.h"
#include "race/ScenePlayManager.h"
#include "race/ShowTimer.h"
#include "scenes/circuit/CircuitGeometry.h"
#include "scenes/ui/LoadingScene.h"
#include "scenes/ui/RaceHud.h"
#include "screens/PlayMenuManager.h"
#include "vehicle/ReverseSign.h"
#include "vehicle/Speedometer.h"

namespace lap {

namespace {
template <class Clock>
void addClock(SceneObject& holder, const ui::ClockTexts& texts) {
    Clock& c = holder.addComponent<Clock>();
    c.minutesText = texts.minutes;
    c.secondsText = texts.seconds;
    c.millisecondsText = texts.hundredths;
}
}  // namespace

RaceHudParts assembleRaceHud(Scene& scene, ScenePlayManager& spm,
                             const std::vector<SceneObject*>& opponents,
                             const CircuitGeometry& geometry) {
    RaceHudOptions options;
    // The player's car is not in the list: four opponents make five cars.
    options.cars = int(opponents.size()) + 1;
    options.laps = geometry.data.laps;
    options.circuitPicture = geometry.map.picture;
    options.pictureMapping = {geometry.map.worldMin, geometry.map.metresPerPixel,
                              geometry.map.size};
    RaceHud hud = buildRaceHud(scene, options);

    SceneObject& canvas = *hud.canvas;
    PlayMenuManager& menu = canvas.addComponent<PlayMenuManager>();
    canvas.addComponent<AudioSource>();
    menu.gameMenu = hud.gameMenu;
    menu.infoMenu = hud.infoMenu;
    menu.pauseBtn = hud.pauseBtn;
    menu.camBtn = hud.camBtn;
    menu.pauseMenu = hud.pauseMenu;
    menu.introMenu = hud.introMenu;
    menu.finishMenu = hud.finishMenu;
    menu.blackScreen = hud.blackScreen;
    // The race opens under its cover; the cover shows the loading screen's last look.
    addOpeningCard(*hud.blackScreen);

    spm.playerPositionText = hud.playerPositionText;
    spm.playerLapText = hud.playerLapText;
    spm.countdownText = hud.countdownText;
    spm.winOrLoseText = hud.winOrLoseText;
    spm.finalPositionText = hud.finalPositionText;
    spm.retryOrRestartText = hud.retryOrRestartText;

    addClock<RaceTimer>(*hud.timerTotal, hud.totalClock);
    addClock<LapTimer>(*hud.timerLap, hud.lapClock);
    addClock<ShowTimer>(*hud.timerFinal, hud.finalClock);
    hud.speedText->object().addComponent<Speedometer>().speed = hud.speedText;
    hud.reverseSign->object().addComponent<ReverseSign>().sign = hud.reverseSign;

    WrongWay& wrongWay = canvas.addComponent<WrongWay>();
    wrongWay.sign = hud.wrongWay;
    // Finds how far along the lap the position is, then the track's direction there. Only a
    // pointer to the geometry is kept, so the circuit must outlive this callback; in a race scene
    // CircuitInfo shares ownership of it.
    wrongWay.raceDirectionAt = [g = &geometry](const Vec3& p) {
        return g->directionAt(g->distanceAlong(p));
    };

    // The map turns with the player's car; every opponent has its marker.
    hud.miniMap->object().addComponent<MapTargetFinder>().map = hud.miniMap;
    // Marker 0 gets no target here; opponent i takes marker i + 1. With two opponents and three
    // markers, markers 1 and 2 are set. The second condition stops the loop if there are fewer
    // markers than cars.
    for (size_t i = 0; i < opponents.size() && i + 1 < hud.blips.size(); ++i)
        hud.blips[i + 1]->Target = &opponents[i]->transform();

    // Actions. The replay controls race the circuit being raced again (Retry would always
    // load the second circuit).
    Ref<PlayMenuManager> m(&menu);
    // The actions run long after this function has returned, so they hold their own copy of the
    // name and of the menu reference.
    std::string here = scene.name();
    hud.pauseButton->onClick = [m] { m->PauseScene(); };
    hud.cameraButton->onClick = [m] { m->SwitchCamera(); };
    hud.resumeButton->onClick = [m] { m->ResumeScene(); };
    hud.restartButton->onClick = [m, here] { m->LoadSceneWithAdd(here); };
    hud.menuButton->onClick = [m] { m->GoToMenu(); };
    hud.replayButton->onClick = [m, here] { m->LoadSceneWithAdd(here); };
    hud.finishMenuButton->onClick = [m] { m->GoToMenu(); };
    // The rescue button leaves here without an action: addRescue binds it, and addRaceScreen gives
    // the lap list its goal.
    return {&menu, hud.rescueFade, hud.rescueButton, hud.yourLaps};
}

}  // namespace lap
