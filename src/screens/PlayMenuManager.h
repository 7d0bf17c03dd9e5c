#pragma once
// The race scene's screen controller on "CANVAS": places the chosen car on the grid, runs
// the start countdown, keeps music, pause, time scale and the in-race controls in step,
// and carries the actions of the in-race buttons.
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Ui.h"
#include "race/RaceEndMenu.h"
#include "state/RaceMenuFlags.h"

namespace lap {

class PlayMenuManager : public Cloneable<PlayMenuManager, RaceEndMenu>, public RaceMenuFlags {
public:
    Ref<CanvasGroup> infoMenu;
    Ref<CanvasGroup> pauseBtn;
    Ref<CanvasGroup> camBtn;
    Ref<SceneObject> pauseMenu;
    Ref<SceneObject> introMenu;

private:
    Ref<AudioSource> countdownSound;

public:
    AudioClipPtr countdownClip;
    AudioClipPtr shotClip;
    bool intro = false;
    std::vector<Ref<SceneObject>> playerPrefab;
    Ref<Transform> playerPrefabPos;

    void onStart() override;
    void update() override;
    void onDestroy() override;
    void visitRefs(RefRemap& remap) override;

    void PauseScene();
    void ResumeScene();
    void SwitchCamera();
    void Retry();
    void GoToMenu();
    void LoadSceneWithAdd(std::string sceneName);
    void LoadSceneWithoutAd(std::string sceneName);
    void Exit();

    Sequence Intro();
    Sequence WaitForAd(std::string sceneToLoad);
    Sequence WaitFor(std::string sceneToLoad);

    AudioSource* countdownSource() const { return countdownSound.get(); }

private:
    // The end of the start: the intro panel goes, the race's info and buttons come, and
    // the cars may drive.
    void openRace();
    // P and the controller's Start pause and resume, C and X switch the camera; losing
    // the window's focus pauses and silences the game until it is resumed.
    void raceKeys();
    bool silencedByFocus_ = false;
    float gainBeforeFocus_ = 1;
};

// A canvas group's button is enabled when it is interactable and blocks input.
inline void enableButton(CanvasGroup& g, bool on) {
    g.interactable = on;
    g.blocksInput = on;
}

}  // namespace lap
