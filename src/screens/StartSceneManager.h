#pragma once
// The first scene's screen controller on "CANVAS": waits for the promotion request, shows
// the promotional start screen (ads on, once per run) or skips it after 1 s, starts the
// menu music, and carries the actions to go on to the main menu or to quit.
#include <string>

#include "platform/core/SceneObject.h"
#include "state/SceneContract.h"
#include "state/StartSplash.h"

namespace lap {

class AdmobManager;

class StartSceneManager : public Cloneable<StartSceneManager>, public StartSplash {
public:
    Ref<SceneObject> startScreen;
    Ref<SceneObject> blackScreen;
    Ref<AdmobManager> admob;
    std::string mainMenuSceneName{contract::kMainMenu};

    void onCreate() override;
    void onStart() override;
    void update() override;
    void visitRefs(RefRemap& remap) override;

    // Actions of the start scene's controls.
    void SkipPromo();
    void StartGame();
    void Quit();

    Sequence WaitForStart();

private:
    Sequence StartSequence();
    // Runs SkipPromo once, this much scaled time later.
    Sequence SkipPromoAfter(double seconds);
};

}  // namespace lap
