#pragma once
// Every object name, tag, scene name and build index the game looks up. Game code uses
// these constants and never repeats the literals.
#include <string>
#include <string_view>

namespace lap::contract {

// Scenes and build indices.
inline constexpr int kStartSceneIndex = 0;
inline constexpr int kMainMenuIndex = 1;  // "MainMenu" is only ever loaded by name
inline constexpr int kRace01Index = 2;    // circuit number 2
inline constexpr int kRace02Index = 3;    // circuit number 3
inline constexpr int kLoadingSceneIndex = 4;
inline constexpr std::string_view kStartScene = "Start";
inline constexpr std::string_view kMainMenu = "MainMenu";
inline constexpr std::string_view kRace01 = "Race_01";
inline constexpr std::string_view kRace02 = "Race_02";
inline constexpr std::string_view kLoadingScene = "Loading";

// Circuit numbers.
inline constexpr int kCircuit01 = 2;
inline constexpr int kCircuit02 = 3;

// Named objects.
inline constexpr std::string_view kGameManagerObject = "GAMEMANAGER";
inline constexpr std::string_view kAdmobManagerObject = "AdmobManager";
inline constexpr std::string_view kEnvironment = "ENVIRONMENT";
inline constexpr std::string_view kCanvas = "CANVAS";
// The race scene's ghost of the best lap.
inline constexpr std::string_view kGhostLap = "GhostLap";
inline constexpr std::string_view kTimerTotal = "TimerTotal";
inline constexpr std::string_view kTimerLap = "TimerLap";
inline constexpr std::string_view kTimerFinal = "TimerFinal";
inline constexpr std::string_view kTimer = "Timer";
inline constexpr std::string_view kBlackScreenStart = "BlackScreenStart";
inline constexpr std::string_view kSoundText = "SoundText";
inline constexpr std::string_view kQualityText = "QualityText";
inline constexpr std::string_view kMusicVolumeText = "MusicVolumeText";
inline constexpr std::string_view kEffectsVolumeText = "EffectsVolumeText";
inline constexpr std::string_view kFullScreenText = "FullScreenText";
inline constexpr std::string_view kSpeedSteeringText = "SpeedSteeringText";
inline constexpr std::string_view kGhostCarText = "GhostCarText";
inline constexpr std::string_view kSteeringText = "SteeringText";
inline constexpr std::string_view kDeadZoneText = "DeadZoneText";
inline constexpr std::string_view kTargetToFollow = "TargetToFollow";
inline constexpr std::string_view kCamTP_Pos = "CamTP_Pos";
inline constexpr std::string_view kCamFP_Pos = "CamFP_Pos";

// The sixteen engine-sound objects of the player's car: "Clip (1)" ... "Clip (16)".
inline constexpr int kEngineClipCount = 16;
inline std::string engineClipName(int number) {
    return "Clip (" + std::to_string(number) + ")";
}

// Tags.
inline constexpr std::string_view kTagPlayer = "Player";
inline constexpr std::string_view kTagCar02 = "Car_02";
inline constexpr std::string_view kTagCar03 = "Car_03";
inline constexpr std::string_view kTagCar04 = "Car_04";
inline constexpr std::string_view kTagCar05 = "Car_05";
inline constexpr std::string_view kTagMainCamera = "MainCamera";

// Car tags by slot 1..5 (slot 1 is the player's car).
inline constexpr std::string_view kCarTags[5] = {kTagPlayer, kTagCar02, kTagCar03, kTagCar04,
                                                 kTagCar05};

// Input axes.
inline constexpr std::string_view kAxisHorizontal = "Horizontal";
inline constexpr std::string_view kAxisVertical = "Vertical";

}  // namespace lap::contract
