#include "screens/IsWantingToExit.h"

#include "ads/AdmobManager.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/store/SettingsStore.h"
#include "screens/PlayMenuManager.h"
#include "state/GameManager.h"
#include "state/SceneContract.h"

namespace lap {

bool IsWantingToExit::backKeyDown() const {
    return require(engine().service<Input>(), "input")->backKeyDown();
}

void IsWantingToExit::update() {
    const GameManager& gm = *GameManager::GM;
    // Before the start screen is passed the back key does nothing, and a second press
    // while the confirmation is pending is ignored.
    if (gm.appHasStarted && !gm.isWantingToExit && backKeyDown())
        startSequence(ShowIntersticialEnd());
}

Sequence IsWantingToExit::ShowIntersticialEnd() {
    GameManager::GM->isWantingToExit = true;
    if (GameManager::GM->showAds == 1) {
        GameManager::GM->blackScreenMainOver->setActive(true);
        // The game state's banner is the scene's ads manager.
        AdmobManager& admob = static_cast<AdmobManager&>(*GameManager::GM->admob);
        if (admob.bannerView) admob.bannerView->hide();
        admob.ShowIntersticial();
        admob.intersticialClosed = true;
        co_await nextFrame();
        // Real time: a race may already be paused (time scale 0) when the key is pressed.
        co_await waitRealSeconds(0.25);
        GameManager::GM->blackScreenMainOver->setActive(false);
    }
    GameManager::GM->blackScreenMain->setActive(true);
    const std::string& scene = static_cast<AdmobManager&>(*GameManager::GM->admob).sceneName;
    if (scene == contract::kRace01 || scene == contract::kRace02) {
        SceneObject* canvas = require(find(contract::kCanvas), "CANVAS");
        PlayMenuManager& race =
            *require(canvas->getComponent<PlayMenuManager>(), "PlayMenuManager");
        // A running race comes back paused; a countdown simply stays frozen.
        if (race.introEnd) {
            race.carSoundOff = true;
            race.paused = true;
        }
    }
    time().setTimeScale(0);
    // Without an over-cover a back press quits at once.
    if (backKeyDown() && !GameManager::GM->blackScreenMainOver) AppQuit();
    GameManager::GM->exitIntesticialShown = true;
}

void IsWantingToExit::AppQuit() {
    GameManager::GM->SaveAllRecords();
    // The records must be on disk before the application ends.
    require(engine().service<SettingsStore>(), "settings store")->save();
    engine().quit();
}

void IsWantingToExit::AppDontQuit() {
    GameManager::GM->exitIntesticialShown = false;
    time().setTimeScale(1);
    GameManager::GM->isWantingToExit = false;
}

}  // namespace lap
