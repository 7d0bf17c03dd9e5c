#include "screens/LevelLoader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ads/AdmobManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/gl/ShaderWarmUp.h"
#include "state/GameManager.h"

namespace lap {

void LevelLoader::visitRefs(RefRemap& remap) {
    remap(blackScreen);
    remap(admob);
}

void LevelLoader::onStart() {
    GameManager::GM->appHasBeenOpened = true;
    // The window's renderers draw what the race will draw once, unseen, while the loading
    // screen stands still: the driver builds those shaders now and not during the race.
    if (gl::ShaderWarmUp* warmUp = engine().service<gl::ShaderWarmUp>()) warmUp->request(true);
    startSequence(LoadAsynchrounously(GameManager::GM->circuitSelected));
}

void LevelLoader::LoadLevel(int sceneIndex) {
    startSequence(LoadAsynchrounously(sceneIndex));
}

float LevelLoader::shownProgress(float loadProgress) {
    // The engine reports 0.9 once everything is ready and only activation remains.
    return std::clamp(loadProgress / 0.9f, 0.0f, 1.0f);
}

std::string LevelLoader::progressLine(float shown) {
    // Hundredths are all a progress bar can show; "%g" drops trailing zeros (0.5, 1).
    double hundredths = std::round(double(shown) * 100.0) / 100.0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "Loading progress: %g", hundredths);
    return buf;
}

Sequence LevelLoader::LoadAsynchrounously(int sceneIndex) {
    // The full wait, however quickly the circuit would load: the screen shows the circuit
    // and a tip meanwhile.
    co_await waitSeconds(6.5);
    // Then the cover goes up (the bar stays over it, following the load) and the circuit
    // loads while an interstitial may show.
    blackScreen->setActive(true);
    std::shared_ptr<AsyncLoad> load = engine().loadSceneAsync(sceneIndex);
    // The race takes over only after a frame has shown the bar full.
    load->allowSceneActivation = false;
    loading_ = true;
    admob->ShowIntersticial();
    // A scene that is not in the build list never loads (the engine has said so in the
    // log): stop here rather than log a progress of 0 every frame.
    if (!engine().sceneEntry(sceneIndex)) co_return;
    while (!load->isDone()) {
        progress_ = shownProgress(load->progress());
        log::info(progressLine(progress_));
        if (progress_ >= 1) load->allowSceneActivation = true;
        co_await nextFrame();
    }
    progress_ = 1;
}

}  // namespace lap
