/*
 * The menu's choices change the shared GameManager directly; the car, quality and options-panel
 * choices are also written to the settings store under the key of their field. The ways out of the
 * menu share one order: cover up, music stopped, banner destroyed, new scene requested. Those that
 * wait in between run as sequences on scaled time, so they need a time scale above 0.
 */
#include "screens/MainMenuManager.h"

#include "ads/AdmobManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/render/WindowHost.h"
#include "platform/store/SettingsStore.h"
#include "screens/MenuTexts.h"
#include "screens/RaceEntryClock.h"
#include "screens/UpdateOptions.h"
#include "state/GameManager.h"
#include "state/RecordKeys.h"
#include "state/SceneContract.h"

namespace lap {

namespace {
// Highest car index. The race picks its car with playerPrefab.at(carSelected), so that list needs
// at least three entries.
constexpr int kLastCar = 2;
constexpr int kTopQuality = 2;
}  // namespace

void MainMenuManager::visitRefs(RefRemap& remap) {
    remap(blackScreen);
    remap(mainPanel);
    remap(selectionPanel);
    remap(carPanel);
    remap(circuitPanel);
    remap(optionsPanel);
    remap(controlsPanel);
    remap(admob);
    remap(carViewer);
}

void MainMenuManager::onCreate() {
    blackScreen->setActive(true);
}

void MainMenuManager::onStart() {
    GameManager& gm = *GameManager::GM;
    // While this is set the start scene no longer shows its promotion screen.
    gm.appHasBeenOpened = true;
    menu::resumeMenuMusic(gm);
    // The circuit choice always starts at the first circuit; the car choice is kept.
    gm.circuitSelected = contract::kCircuit01;
    // WaitForStart counts scaled time: with a scale of 0 left from an earlier scene, the cover
    // would stay up.
    time().setTimeScale(1);
    startSequence(WaitForStart());
}

void MainMenuManager::update() {
    GameManager::GM->music->setVolume(menu::menuMusicVolume(GameManager::GM->soundOff));
    // Multiplying by the frame time keeps the turn independent of the frame rate: 30 degrees per
    // second over a 0.02 s frame gives -0.6 degrees.
    carViewer->rotate({0, -(carViewerSpeed * time().deltaTime()), 0});
}

Sequence MainMenuManager::WaitForStart() {
    co_await waitSeconds(1.0);
    blackScreen->setActive(false);
    ShowBannerAd();
}

// Stops at both ends instead of wrapping: up from 2 stays 2, down from 0 stays 0. `car` is a
// reference, so the step changes GameManager itself.
void MainMenuManager::CarSwitch(bool up) {
    int& car = GameManager::GM->carSelected;
    if (up && car < kLastCar)
        ++car;
    else if (!up && car > 0)
        --car;
    // The car chosen is the one offered next time.
    SettingsStore& store = *require(engine().service<SettingsStore>(), "settings store");
    store.setInt(records::recordKey(&GameManager::carSelected), car);
}

// Moves up only from the first circuit and down only from the second, so repeated presses do not
// run on. The value doubles as the scene index that LevelLoader and LoadSceneWithAd load.
void MainMenuManager::CircuitSwitch(bool up) {
    int& circuit = GameManager::GM->circuitSelected;
    if (up && circuit <= contract::kCircuit01)
        ++circuit;
    else if (!up && circuit >= contract::kCircuit02)
        --circuit;
}

// Also puts the circuit choice back to the first, so a choice made before this call is lost.
void MainMenuManager::ResetCarViewer() {
    carViewer->setRotation(identityQuat());
    GameManager::GM->circuitSelected = contract::kCircuit01;
}

void MainMenuManager::SoundSwitch() {
    GameManager& gm = *GameManager::GM;
    // Both flip, so they stay equal; GameManager copies the wish into the effective flag.
    gm.soundOff = !gm.soundOff;
    gm.wantSoundOff = !gm.wantSoundOff;
    Text& label = menu::namedText(engine(), contract::kSoundText);
    label.text = std::string(gm.soundOff ? menu::kSoundOff : menu::kSoundOn);
    float volume = menu::menuMusicVolume(gm.soundOff);
    SceneObject* holder = require(find(contract::kGameManagerObject), "GAMEMANAGER");
    require(holder->getComponent<AudioSource>(), "music source on GAMEMANAGER")->setVolume(volume);
}

void MainMenuManager::QualitySwitch() {
    GameManager& gm = *GameManager::GM;
    // Steps downwards and wraps: 2, 1, 0, then 2 again.
    if (--gm.qualityLevel < 0) gm.qualityLevel = kTopQuality;
    Text& label = menu::namedText(engine(), contract::kQualityText);
    if (const std::string_view* text = menu::qualityLabel(gm.qualityLevel))
        label.text = std::string(*text);
    engine().quality().setLevel(gm.qualityLevel);
    // Written now, kept on disk by the next save of the store.
    SettingsStore& store = *require(engine().service<SettingsStore>(), "settings store");
    store.setInt(records::recordKey(&GameManager::qualityLevel), gm.qualityLevel);
}

namespace {
// The next step of a setting: `step` up, past `max` back to `min`.
int nextStep(int value, int min, int max, int step) {
    int next = value + step;
    // Passing max goes to min, not to max: in 0..100 by 10, 95 gives 105 and so 0. A value below
    // the range is lifted to min: in 50..200 by 25, 10 gives 35 and so 50.
    return next > max ? min : next < min ? min : next;
}
}  // namespace

// The member pointer selects both the field and its store key, so the two cannot drift apart. The
// field is set first because applySettings and refreshSettingTexts work from the GameManager, not
// from `value`.
void MainMenuManager::keepSetting(int GameManager::*field, int value) {
    GameManager& gm = *GameManager::GM;
    gm.*field = value;
    gm.applySettings();
    // Written now, kept on disk by the next save of the store.
    SettingsStore& store = *require(engine().service<SettingsStore>(), "settings store");
    store.setInt(records::recordKey(field), value);
    refreshSettingTexts(engine(), gm);
}

void MainMenuManager::MusicVolumeSwitch() {
    keepSetting(&GameManager::musicVolume, nextStep(GameManager::GM->musicVolume, 0, 100, 10));
}
void MainMenuManager::EffectsVolumeSwitch() {
    keepSetting(&GameManager::effectsVolume, nextStep(GameManager::GM->effectsVolume, 0, 100, 10));
}
void MainMenuManager::SteeringSwitch() {
    keepSetting(&GameManager::steeringSensitivity,
                nextStep(GameManager::GM->steeringSensitivity, 50, 200, 25));
}
void MainMenuManager::DeadZoneSwitch() {
    keepSetting(&GameManager::stickDeadZone, nextStep(GameManager::GM->stickDeadZone, 0, 50, 5));
}
void MainMenuManager::SpeedSteeringSwitch() {
    keepSetting(&GameManager::speedSteering, GameManager::GM->speedSteering ? 0 : 1);
}
void MainMenuManager::GhostSwitch() {
    keepSetting(&GameManager::ghostCar, GameManager::GM->ghostCar ? 0 : 1);
}
void MainMenuManager::FullScreenSwitch() {
    keepSetting(&GameManager::fullScreen, GameManager::GM->fullScreen ? 0 : 1);
    // Without a window service or its hook, only the setting changes.
    if (WindowHooks* window = engine().service<WindowHooks>())
        if (window->setFullscreen) window->setFullscreen(GameManager::GM->fullScreen != 0);
}

void MainMenuManager::ShowBannerAd() {
    admob->ShowBanner();
}

void MainMenuManager::ShowIntersiticialAd() {
    startSequence(ShowIntersticialAfterOptions());
}

void MainMenuManager::LoadLoadingScene() {
    // Stamped before the sequence starts, so the 0.4 s wait in WaitForLoad counts in the measured
    // time.
    if (RaceEntryClock* clock = engine().service<RaceEntryClock>()) clock->pressed();
    startSequence(WaitForLoad(contract::kLoadingSceneIndex));
}

void MainMenuManager::LoadSceneWithAd() {
    // Goes straight to the chosen circuit, past the loading scene and its 6.5 s wait.
    startSequence(WaitForAd(GameManager::GM->circuitSelected));
}

void MainMenuManager::StartGame() {
    blackScreen->setActive(true);
    GameManager::GM->music->stop();
    admob->DestroyBanner();
    engine().loadScene(contract::kRace01);
}

Sequence MainMenuManager::WaitForLoad(int sceneNum) {
    blackScreen->setActive(true);
    GameManager::GM->music->stop();
    co_await waitSeconds(0.4);
    admob->DestroyBanner();
    engine().loadScene(sceneNum);
}

Sequence MainMenuManager::WaitForAd(int sceneNum) {
    blackScreen->setActive(true);
    GameManager::GM->music->stop();
    co_await waitSeconds(1.0);
    admob->DestroyBanner();
    admob->ShowIntersticial();
    engine().loadScene(sceneNum);
}

Sequence MainMenuManager::ShowIntersticialAfterOptions() {
    if (GameManager::GM->showAds != 1) co_return;
    // The cover hides the menu for one frame and 0.25 s, a fixed time that does not depend on when
    // the interstitial is closed.
    blackScreen->setActive(true);
    admob->ShowIntersticial();
    admob->intersticialClosed = true;
    co_await nextFrame();
    co_await waitSeconds(0.25);
    blackScreen->setActive(false);
}

}  // namespace lap
