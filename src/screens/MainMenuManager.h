#pragma once
// The main menu's screen controller: opens the menu behind a black cover, plays the menu
// music, turns the car preview, asks for the banner, and carries the actions of the
// menu's controls (car and circuit choice, sound and quality switches, the ways of
// starting a race, the interstitial after the options screen).
#include "platform/core/SceneObject.h"

namespace lap {

class AdmobManager;
class GameManager;

class MainMenuManager : public Cloneable<MainMenuManager> {
public:
    Ref<SceneObject> blackScreen;
    // The six panels; the scene's controls move between them, this component never does.
    Ref<SceneObject> mainPanel;
    Ref<SceneObject> selectionPanel;
    Ref<SceneObject> carPanel;
    Ref<SceneObject> circuitPanel;
    Ref<SceneObject> optionsPanel;
    Ref<SceneObject> controlsPanel;
    Ref<AdmobManager> admob;
    Ref<Transform> carViewer;
    float carViewerSpeed = 0;  // degrees per second

    void onCreate() override;
    void onStart() override;
    void update() override;
    void visitRefs(RefRemap& remap) override;

    // Actions of the menu's controls.
    void CarSwitch(bool up);
    void CircuitSwitch(bool up);
    void ResetCarViewer();
    void SoundSwitch();
    void QualitySwitch();
    // The options panel's settings: each press takes the next step, the last wraps round.
    void MusicVolumeSwitch();
    void EffectsVolumeSwitch();
    void FullScreenSwitch();
    void SpeedSteeringSwitch();
    void GhostSwitch();
    void SteeringSwitch();
    void DeadZoneSwitch();
    void ShowBannerAd();
    void ShowIntersiticialAd();
    void LoadLoadingScene();
    void LoadSceneWithAd();
    void StartGame();

    Sequence WaitForStart();
    Sequence WaitForLoad(int sceneNum);
    Sequence WaitForAd(int sceneNum);
    Sequence ShowIntersticialAfterOptions();

private:
    // Sets a setting, hands it on, writes it to the store and shows it.
    void keepSetting(int GameManager::*field, int value);
};

}  // namespace lap
