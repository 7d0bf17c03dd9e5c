#pragma once
// The first scene: the persistent game state "GAMEMANAGER" (with the music source, the
// back key's exit confirmation and its two covers, which live under it and so last the
// whole run), the start screen's canvas "CANVAS" with its controller (splash screen,
// promotional start screen, title screen with START and QUIT, black cover) and the ad
// manager. The promotion feed is added by whoever knows its address: put LoadUrl on any
// object of this scene with `img` = promoImage and bind storeButton to its OpenWebsite.
#include "platform/audio/AudioClip.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Ui.h"

namespace lap {

class AdmobManager;
class AudioSource;
class GameManager;
class IsWantingToExit;
class StartSceneManager;

struct StartAssets {
    AudioClipPtr mainMusic;
    AudioClipPtr gameMusic;
    // The game state's own ads setting, kept when the promotion document cannot be had.
    int showAds = 0;
    // Shown in the promotion's picture frame until (unless) the remote picture arrives.
    TexturePtr promoImage;
};

struct StartScene {
    // The game state and what it carries.
    Ref<SceneObject> gameManagerObject;
    Ref<GameManager> gameManager;
    Ref<AudioSource> music;
    Ref<IsWantingToExit> exitConfirmation;
    Ref<SceneObject> blackScreenMain;      // "QUIT THE GAME?" panel
    Ref<SceneObject> blackScreenMainOver;  // the cover while the exit's interstitial shows
    Ref<Button> quitYes, quitNo;           // -> AppQuit, AppDontQuit (bound)

    // The start screen.
    Ref<SceneObject> canvas;  // "CANVAS"
    Ref<StartSceneManager> manager;
    Ref<SceneObject> splashScreen, startScreen, blackScreen;
    Ref<SceneObject> blackScreenStart;    // "BlackScreenStart", over the promotion's picture
    Ref<RawImage> promoImage;             // LoadUrl's `img`
    Ref<Button> storeButton;              // -> LoadUrl::OpenWebsite (bind it)
    Ref<Button> skipButton;               // -> SkipPromo (bound)
    Ref<Button> startButton, quitButton;  // -> StartGame, Quit (bound)
    Ref<AdmobManager> admob;
};

// The exit confirmation's layers draw above every screen and ad cover of the game.
inline constexpr int kExitConfirmationSortOrder = 900;
inline constexpr int kExitCoverSortOrder = 950;

StartScene assembleStartScene(Scene& scene, const StartAssets& assets);

}  // namespace lap
