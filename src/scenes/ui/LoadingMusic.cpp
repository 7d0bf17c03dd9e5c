/*
 * Counts unscaled time, then makes a single attempt to start the game music.
 */
#include "scenes/ui/LoadingMusic.h"

#include "platform/audio/AudioSource.h"
#include "state/GameManager.h"

namespace lap {

void LoadingMusic::update() {
    if (started_) return;
    waited_ += time().unscaledDeltaTime();
    if (waited_ < waitSeconds) return;
    // Set before the null checks, so a missing manager or source is not retried.
    started_ = true;
    GameManager* gm = GameManager::GM.get();
    if (!gm || !gm->music || !gm->gameMusic) return;
    gm->music->clip = gm->gameMusic;
    gm->music->setVolume(gm->soundOff ? 0.0f : volume);
    gm->music->play();
}

}  // namespace lap
