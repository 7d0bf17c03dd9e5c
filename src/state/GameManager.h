#pragma once
// The game state that outlives scene changes: the player's choices, the flow flags the
// screens and the ad code share, and the per-circuit records. Reached through GM.
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "state/AdBanner.h"

namespace lap {

class GameManager : public Cloneable<GameManager> {
public:
    // The single live instance (empty once its object is gone).
    static inline Ref<GameManager> GM;

    Ref<AudioSource> music;
    int showAds = 0;
    bool hasFetchedJSON = false;
    Ref<SceneObject> blackScreenMain;
    Ref<SceneObject> blackScreenMainOver;
    Ref<AdBanner> admob;  // the scene's ads manager
    bool soundOff = false;
    bool wantSoundOff = false;
    int carSelected = 0;
    int circuitSelected = 2;
    int qualityLevel = 2;
    // The options panel's settings: volumes in percent, full screen 0/1, how fast the
    // steering keys ramp in percent of the usual rate, the stick dead zone in percent.
    int musicVolume = 100;
    int effectsVolume = 100;
    int fullScreen = 0;
    int steeringSensitivity = 100;
    int stickDeadZone = 15;
    int ghostCar = 1;       // 1: the ghost of the best lap drives in races
    int speedSteering = 0;  // 1: the player's steering lock narrows with speed
    AudioClipPtr mainMusic;
    AudioClipPtr gameMusic;
    bool callHasbeenMade = false;
    bool appHasBeenOpened = false;
    bool appHasStarted = false;
    bool raceHasBeenStarted = false;
    int race01MinutesNumber = 0, race01SecondsNumber = 0, race01MillisecondsNumber = 0;
    int race02MinutesNumber = 0, race02SecondsNumber = 0, race02MillisecondsNumber = 0;
    int race01BestLapMinutesNumber = 0, race01BestLapSecondsNumber = 0,
        race01BestLapMillisecondsNumber = 0;
    int race02BestLapMinutesNumber = 0, race02BestLapSecondsNumber = 0,
        race02BestLapMillisecondsNumber = 0;
    float race01LastTimeTotal = 0;
    float race02LastTimeTotal = 0;
    float race01LastLapTime = 0;
    float race02LastLapTime = 0;
    int playerPositionRace01 = 0;
    int playerPositionRace02 = 0;
    int hasEndedRace01ATime = 0;
    int hasEndedRace02ATime = 0;
    int hasEndedALapRace01ATime = 0;
    int hasEndedALapRace02ATime = 0;
    bool raceEnded = false;
    bool isWantingToExit = false;
    bool exitIntesticialShown = false;

    void onCreate() override;
    void onStart() override;
    void update() override;
    void visitRefs(RefRemap& remap) override;

    // Hands the settings to the mixer, the input layer and the window.
    void applySettings();
    // The player switched full screen in the window (F11): kept as the options panel's
    // choice, written to the store now and kept on disk by its next save.
    void keepFullScreen(bool on);
    // Writes every record key from the fields (does not save the store).
    void SaveAllRecords();
};

}  // namespace lap
