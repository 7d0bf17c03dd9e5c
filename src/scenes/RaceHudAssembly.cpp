#include "scenes/RaceHudAssembly.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/ui/Ui.h"
#include "race/LapTimer.h"
#include "race/RaceTimer.h"
#include "race/ScenePlayManager.h"
#include "race/ShowTimer.h"
#include "screens/PlayMenuManager.h"
#include "state/SceneContract.h"

namespace lap {

namespace {
SceneObject& element(Scene& scene, SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size) {
    SceneObject& o = scene.create(name, &parent);
    auto& r = o.addComponent<RectTransform>();
    r.anchorMin = r.anchorMax = anchor;
    r.anchoredPosition = pos;
    r.size = size;
    return o;
}
Text& label(Scene& scene, SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 pos, float size) {
    Text& t = element(scene, parent, name, anchor, pos, {size * 3, size * 1.3f}).addComponent<Text>();
    t.fontSize = size;
    t.outlineWidth = 2;
    return t;
}
template <class Clock>
Clock& clock(Scene& scene, SceneObject& parent, std::string_view name, Vec2 anchor, Vec2 pos) {
    SceneObject& o = element(scene, parent, std::string(name), anchor, pos, {240, 60});
    Clock& c = o.addComponent<Clock>();
    c.minutesText = &label(scene, o, "Minutes", {0.5f, 0.5f}, {-70, 0}, 40);
    c.secondsText = &label(scene, o, "Seconds", {0.5f, 0.5f}, {0, 0}, 40);
    c.millisecondsText = &label(scene, o, "Hundredths", {0.5f, 0.5f}, {70, 0}, 40);
    return c;
}
Button& button(Scene& scene, SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
               const std::string& caption) {
    SceneObject& o = element(scene, parent, name, anchor, pos, size);
    o.addComponent<Image>().color = {0.1f, 0.12f, 0.18f, 0.85f};
    Button& b = o.addComponent<Button>();
    label(scene, o, name + " Label", {0.5f, 0.5f}, {0, 0}, 28).text = caption;
    return b;
}
}  // namespace

RaceHudParts assembleRaceHud(Scene& scene, ScenePlayManager& spm, int cars, const CircuitGeometry* geometry) {
    SceneObject& canvas = scene.create(std::string(contract::kCanvas));
    canvas.addComponent<Canvas>();
    canvas.addComponent<RectTransform>().size = {1280, 720};
    PlayMenuManager& menu = canvas.addComponent<PlayMenuManager>();
    canvas.addComponent<AudioSource>();

    SceneObject& info = element(scene, canvas, "InfoMenu", {0.5f, 0.5f}, {0, 0}, {1280, 720});
    menu.infoMenu = &info.addComponent<CanvasGroup>();
    spm.playerPositionText = &label(scene, info, "Place", {0, 1}, {110, -60}, 56);
    spm.playerLapText = &label(scene, info, "Lap", {1, 1}, {-200, -60}, 40);
    clock<RaceTimer>(scene, info, contract::kTimerTotal, {0.5f, 1}, {0, -60});
    clock<LapTimer>(scene, info, contract::kTimerLap, {0.5f, 1}, {0, -120});

    SceneObject& controls = element(scene, canvas, "GameMenu", {0.5f, 0.5f}, {0, 0}, {1280, 720});
    menu.gameMenu = &controls.addComponent<CanvasGroup>();
    SceneObject& pause = element(scene, controls, "PauseButton", {1, 1}, {-60, -60}, {90, 90});
    menu.pauseBtn = &pause.addComponent<CanvasGroup>();
    Button& pauseButton = button(scene, pause, "Pause", {0.5f, 0.5f}, {0, 0}, {90, 90}, "II");
    SceneObject& cam = element(scene, controls, "CameraButton", {1, 1}, {-60, -170}, {90, 90});
    menu.camBtn = &cam.addComponent<CanvasGroup>();
    Button& camButton = button(scene, cam, "Camera", {0.5f, 0.5f}, {0, 0}, {90, 90}, "CAM");

    SceneObject& intro = element(scene, canvas, "IntroMenu", {0.5f, 0.5f}, {0, 0}, {400, 400});
    menu.introMenu = &intro;
    spm.countdownText = &label(scene, intro, "Countdown", {0.5f, 0.5f}, {0, 0}, 150);

    SceneObject& pausePanel = element(scene, canvas, "PauseMenu", {0.5f, 0.5f}, {0, 0}, {520, 420});
    pausePanel.setActive(false);
    menu.pauseMenu = &pausePanel;
    Button& resume = button(scene, pausePanel, "Resume", {0.5f, 0.5f}, {0, 90}, {360, 80}, "RESUME");
    Button& restart = button(scene, pausePanel, "Restart", {0.5f, 0.5f}, {0, 0}, {360, 80}, "RESTART");
    Button& toMenu = button(scene, pausePanel, "Menu", {0.5f, 0.5f}, {0, -90}, {360, 80}, "MENU");

    SceneObject& finish = element(scene, canvas, "FinishMenu", {0.5f, 0.5f}, {0, 0}, {640, 480});
    CanvasGroup& finishGroup = finish.addComponent<CanvasGroup>();
    finishGroup.alpha = 0;
    finishGroup.interactable = false;
    finishGroup.blocksInput = false;
    menu.finishMenu = &finishGroup;
    spm.winOrLoseText = &label(scene, finish, "WinOrLose", {0.5f, 0.5f}, {0, 160}, 64);
    spm.finalPositionText = &label(scene, finish, "FinalPosition", {0.5f, 0.5f}, {0, 80}, 44);
    clock<ShowTimer>(scene, finish, contract::kTimerFinal, {0.5f, 0.5f}, {0, 0});
    Button& replay = button(scene, finish, "Replay", {0.5f, 0.5f}, {-150, -150}, {260, 80}, "");
    spm.retryOrRestartText = replay.object().transform().child(0)->object().getComponent<Text>();
    Button& finishMenuButton = button(scene, finish, "FinishToMenu", {0.5f, 0.5f}, {150, -150}, {260, 80}, "MENU");

    SceneObject& black = element(scene, canvas, "BlackScreen", {0.5f, 0.5f}, {0, 0}, {4000, 4000});
    black.addComponent<Image>().color = {0, 0, 0, 1};
    black.setActive(false);
    menu.blackScreen = &black;

    // Actions. The replay control races the circuit being raced again.
    PlayMenuManager* m = &menu;
    std::string here = scene.name();
    pauseButton.onClick = [m] { m->PauseScene(); };
    camButton.onClick = [m] { m->SwitchCamera(); };
    resume.onClick = [m] { m->ResumeScene(); };
    restart.onClick = [m, here] { m->LoadSceneWithAdd(here); };
    replay.onClick = [m, here] { m->LoadSceneWithAdd(here); };
    toMenu.onClick = [m] { m->GoToMenu(); };
    finishMenuButton.onClick = [m] { m->GoToMenu(); };
    (void)cars;
    (void)geometry;
    return {&menu};
}

}  // namespace lap
