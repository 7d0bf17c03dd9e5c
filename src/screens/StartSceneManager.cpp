#include "screens/StartSceneManager.h"

#include "ads/AdmobManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/render/gl/ShaderWarmUp.h"
#include "screens/MenuTexts.h"
#include "state/GameManager.h"

namespace lap {

void StartSceneManager::visitRefs(RefRemap& remap) {
    remap(startScreen);
    remap(blackScreen);
    remap(splashScreen);
    remap(admob);
}

void StartSceneManager::onCreate() {
    blackScreen->setActive(true);
}

void StartSceneManager::onStart() {
    // The start screen stands still: the window's renderers draw what the menus and a race
    // will draw once, unseen, so the driver builds those shaders before they show.
    if (gl::ShaderWarmUp* warmUp = engine().service<gl::ShaderWarmUp>()) warmUp->request(true);
    startSequence(StartSequence());
}

Sequence StartSceneManager::StartSequence() {
    // The promotion document decides whether ads (and so the start screen) are on.
    while (!GameManager::GM->callHasbeenMade) co_await nextFrame();
    GameManager& gm = *GameManager::GM;
    if (!gm.appHasBeenOpened) {
        if (gm.showAds == 1)
            startScreen->setActive(true);  // the player leaves it through SkipPromo
        else
            startSequence(SkipPromoAfter(1.0));
        gm.appHasBeenOpened = true;
    }
    blackScreen->setActive(true);
    startSequence(WaitForStart());
    menu::resumeMenuMusic(gm);
    time().setTimeScale(1);
}

Sequence StartSceneManager::SkipPromoAfter(double seconds) {
    co_await waitSeconds(seconds);
    SkipPromo();
}

Sequence StartSceneManager::WaitForStart() {
    co_await waitSeconds(1.0);
    blackScreen->setActive(false);
}

void StartSceneManager::update() {
    GameManager::GM->music->setVolume(menu::menuMusicVolume(GameManager::GM->soundOff));
}

void StartSceneManager::SkipPromo() {
    splashScreen->setActive(false);
    GameManager& gm = *GameManager::GM;
    SceneObject* holder = require(find(contract::kGameManagerObject), "GAMEMANAGER");
    gm.music = holder->getComponentInChildren<AudioSource>();
    // Restarts the menu music from its beginning.
    gm.music->clip = gm.mainMusic;
    gm.music->setVolume(menu::menuMusicVolume(gm.soundOff));
    gm.music->play();
    startScreen->setActive(false);
    // From now on the back key opens the exit confirmation.
    gm.appHasStarted = true;
}

void StartSceneManager::StartGame() {
    blackScreen->setActive(true);
    admob->ShowIntersticial();
    engine().loadScene(mainMenuSceneName);
}

void StartSceneManager::Quit() {
    blackScreen->setActive(true);
    GameManager::GM->music->stop();
    admob->DestroyBanner();
    engine().quit();
}

}  // namespace lap
