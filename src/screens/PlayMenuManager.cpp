/*
 * Runs a race scene on a few flags: buttons, keys and sequences set `paused`, `introEnd` and
 * `carSoundOff`, and update turns the first two into menus, music volume and time scale. onStart
 * places the car and locks the buttons; then Intro, or onStart itself when `intro` is off, starts
 * the timing and calls openRace. The sequences that leave for another scene clear `paused` first,
 * because their waits run on the scaled time that a pause stops.
 */
#include "screens/PlayMenuManager.h"

#include "ads/AdmobManager.h"
#include "hud/CameraManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "race/LapTimer.h"
#include "race/RaceTimer.h"
#include "race/ScenePlayManager.h"
#include "state/GameManager.h"
#include "state/SceneContract.h"

namespace lap {

void PlayMenuManager::visitRefs(RefRemap& r) {
    r(gameMenu);
    r(infoMenu);
    r(pauseBtn);
    r(camBtn);
    r(pauseMenu);
    r(introMenu);
    r(finishMenu);
    r(blackScreen);
    r(countdownSound);
    r(admob);
    r(playerPrefabPos);
}

void PlayMenuManager::onStart() {
    blackScreen->setActive(true);
    GameManager& g = *GameManager::GM;
    // at() throws when carSelected lies outside the list, rather than reading past its end.
    const SceneObject& car = *playerPrefab.at(size_t(g.carSelected));
    engine().instantiate(car, playerPrefabPos->position(), playerPrefabPos->rotation());
    AudioSource& music = *g.music;
    if (music.clip != g.gameMusic) music.clip = g.gameMusic;
    music.stop();
    countdownSound = getComponent<AudioSource>();
    countdownSound->setVolume(g.soundOff ? 0.0f : 1.0f);
    introEnd = false;
    introMenu->setActive(true);
    infoMenu->alpha = 0;
    // This shuts out the keys too, since raceKeys tests the pause button's interactable flag;
    // losing focus during the countdown therefore does not pause.
    enableButton(*pauseBtn, false);
    enableButton(*camBtn, false);
    if (intro) {
        startSequence(Intro());
        return;
    }
    blackScreen->setActive(false);
    introEnd = true;
    music.setVolume(g.soundOff ? 0.0f : 1.05f);
    SceneObject* timer = require(find(contract::kTimer), "Timer");
    require(timer->getComponent<RaceTimer>(), "RaceTimer on Timer")->StartCounter();
    openRace();
}

// From cover to start takes 3.9 s plus a frame: 0.2 + 0.7, then 1 s each for 3, 2 and 1, the last
// split into 0.65 + 0.35 by the shot. The waits use scaled time, so the exit confirmation freezes
// the countdown where it stands.
Sequence PlayMenuManager::Intro() {
    co_await waitSeconds(0.2);

    blackScreen->setActive(false);
    carSoundOff = false;
    GameManager::GM->raceHasBeenStarted = true;
    GameManager::GM->music->setVolume(GameManager::GM->soundOff ? 0.0f : 0.25f);
    GameManager::GM->music->play();
    if (!GameManager::GM->isWantingToExit) co_await nextFrame();

    countdownSound->setVolume(GameManager::GM->soundOff ? 0.0f : 1.0f);
    countdownSound->clip = countdownClip;
    standingsOf(*this).countdownText->text = "";
    co_await waitSeconds(0.7);

    countdownSound->play();
    standingsOf(*this).countdownText->text = std::string("3");
    co_await waitSeconds(1.0);

    countdownSound->play();
    standingsOf(*this).countdownText->text = std::string("2");
    co_await waitSeconds(1.0);

    countdownSound->play();
    standingsOf(*this).countdownText->text = std::string("1");
    co_await waitSeconds(0.65);

    if (!GameManager::GM->soundOff) {
        countdownSound->setVolume(0.7f);
        countdownSound->clip = shotClip;
        countdownSound->play();
    }
    GameManager::GM->music->setVolume(GameManager::GM->soundOff ? 0.0f : 1.05f);
    co_await waitSeconds(0.35);

    introEnd = true;
    // Both timers start in the same step, with no wait between them, so the total and the first
    // lap begin together.
    SceneObject* total = require(find(contract::kTimerTotal), "TimerTotal");
    require(total->getComponent<RaceTimer>(), "RaceTimer on TimerTotal")->StartCounter();
    SceneObject* lap = require(find(contract::kTimerLap), "TimerLap");
    require(lap->getComponent<LapTimer>(), "LapTimer on TimerLap")->StartCounter();
    openRace();
}

void PlayMenuManager::openRace() {
    introMenu->setActive(false);
    infoMenu->alpha = 1;
    enableButton(*pauseBtn, true);
    enableButton(*camBtn, true);
    standingsOf(*this).blockAction = false;
}

void PlayMenuManager::update() {
    GameManager& g = *GameManager::GM;
    g.music->setVolume(g.soundOff ? 0.0f : introEnd ? 1.0f : 0.25f);
    // Has to return before any time scale is written: the 1 at the end would undo the freeze of
    // the exit confirmation.
    if (g.isWantingToExit) return;
    // Runs before `paused` is tested, so a key press takes effect in the same frame.
    raceKeys();
    if (paused) {
        gameMenu->alpha = 0;
        pauseMenu->setActive(true);
        time().setTimeScale(0);
        return;
    }
    if (introEnd) {
        gameMenu->alpha = 1;
        gameMenu->blocksInput = true;
        gameMenu->interactable = true;
        pauseMenu->setActive(false);
    }
    time().setTimeScale(1);
}

void PlayMenuManager::raceKeys() {
    const Input* in = engine().service<Input>();
    // The keys do what the race's buttons do, while those buttons may be pressed.
    bool open = pauseBtn && pauseBtn->interactable;
    if (in && open) {
        // Tested before the pause key, so a press in the same frame cannot undo this pause. Losing
        // focus while already paused silences nothing.
        if (in->focusLost && !paused) {
            PauseScene();
            silencedByFocus_ = true;
            if (AudioSystem* audio = engine().service<AudioSystem>()) {
                gainBeforeFocus_ = audio->masterGain;
                audio->masterGain = 0;
            }
        } else if (in->pauseDown) {
            if (paused)
                ResumeScene();
            else
                PauseScene();
        }
        if (in->cameraDown && !paused) SwitchCamera();
    }
    // Away from the window, not a sound; back, everything as it was.
    if (silencedByFocus_ && !paused) onDestroy();
}

// raceKeys also calls this on resuming, so it must stay repeatable: the flag makes a second call
// do nothing and leaves the master gain alone unless this object has zeroed it.
void PlayMenuManager::onDestroy() {
    if (!silencedByFocus_) return;
    silencedByFocus_ = false;
    if (AudioSystem* audio = engine().service<AudioSystem>()) audio->masterGain = gainBeforeFocus_;
}

void PlayMenuManager::PauseScene() {
    paused = true;
    carSoundOff = true;
}

void PlayMenuManager::ResumeScene() {
    paused = false;
    carSoundOff = false;
}

void PlayMenuManager::SwitchCamera() {
    SceneObject* cam = require(engine().mainCamera(), "main camera");
    CameraManager& manager =
        *require(cam->getComponent<CameraManager>(), "CameraManager on the main camera");
    manager.thirdP = !manager.thirdP;
}

void PlayMenuManager::Retry() {
    LoadSceneWithAdd(std::string(contract::kRace02));
}

void PlayMenuManager::GoToMenu() {
    LoadSceneWithAdd(std::string(contract::kMainMenu));
}

void PlayMenuManager::LoadSceneWithAdd(std::string sceneName) {
    GameManager::GM->raceEnded = false;
    startSequence(WaitForAd(std::move(sceneName)));
}

void PlayMenuManager::LoadSceneWithoutAd(std::string sceneName) {
    GameManager::GM->raceEnded = false;
    startSequence(WaitFor(std::move(sceneName)));
}

void PlayMenuManager::Exit() {
    engine().quit();
}

// The name is taken by value because the sequence outlives the call that starts it; a reference to
// the caller's string could dangle after the wait.
Sequence PlayMenuManager::WaitForAd(std::string sceneToLoad) {
    blackScreen->setActive(true);
    // Lets update set the time scale back to 1; coming from a paused race, the wait below would
    // otherwise not end.
    paused = false;
    carSoundOff = true;
    GameManager::GM->music->stop();
    co_await waitSeconds(0.5);
    admob->ShowIntersticial();
    engine().loadScene(sceneToLoad);
}

// Unlike WaitForAd, this does not stop the music.
Sequence PlayMenuManager::WaitFor(std::string sceneToLoad) {
    blackScreen->setActive(true);
    paused = false;
    carSoundOff = true;
    co_await waitSeconds(0.5);
    engine().loadScene(sceneToLoad);
}

}  // namespace lap
