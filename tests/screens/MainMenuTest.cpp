/*
 * Drives the main menu controller inside a simulated game and checks what it does to the game
 * state, the music, the cover, the ads and the stored settings. The fixture registers scene
 * builders; loading the menu scene creates its objects anew and points the fixture's members at
 * them, so a test opens the menu before using them. Tests then call the controller's methods
 * directly, as a button would, and run frames to let delayed steps happen. The chosen car,
 * circuit, sound and quality sit on the GameManager, which outlives a scene change, so they carry
 * over between openings.
 */
#include <gtest/gtest.h>

#include "ScreenGame.h"
#include "platform/audio/SoundBank.h"
#include "platform/ui/Ui.h"
#include "screens/CarSelectionShow.h"
#include "screens/CircuitSelectionShow.h"
#include "screens/MainMenuManager.h"
#include "screens/MenuTexts.h"
#include "screens/UpdateOptions.h"

using namespace lap;
using screentest::Game;
using screentest::LogCapture;

namespace {

// The main menu in miniature: cover, option texts, turntable, the three car previews and
// two circuit images inside their panels, and the menu controller; the circuits and the
// loading scene are empty scenes to land in.
struct MainMenu : ::testing::Test {
    Game game;
    // These raw pointers refer to the menu scene built last. They are null until the first load,
    // and after leaving the menu they must not be used until it has been opened again.
    MainMenuManager* menu = nullptr;
    SceneObject *cover = nullptr, *optionsPanel = nullptr, *carPanel = nullptr,
                *circuitPanel = nullptr;
    SceneObject* cars[3] = {};
    SceneObject* circuits[2] = {};
    Text *soundText = nullptr, *qualityText = nullptr;

    void SetUp() override {
        game.scene(contract::kMainMenuIndex, contract::kMainMenu, [this](Scene& s) { build(s); });
        game.scene(contract::kRace01Index, contract::kRace01, {});
        game.scene(contract::kRace02Index, contract::kRace02, {});
        game.scene(contract::kLoadingSceneIndex, contract::kLoadingScene, {});
    }
    void build(Scene& s) {
        cover = &s.create("BlackScreen");
        // Starts hidden, so a cover seen active after opening was put up by the menu itself.
        cover->setActive(false);
        optionsPanel = &s.create("OptionsPanel");
        // Both texts carry their contract names because the switches depend on finding them: a
        // later test destroys the two and expects the switches to stop halfway.
        soundText = &s.create(std::string(contract::kSoundText), optionsPanel).addComponent<Text>();
        soundText->text = "ON";
        qualityText =
            &s.create(std::string(contract::kQualityText), optionsPanel).addComponent<Text>();
        optionsPanel->addComponent<UpdateOptions>();
        carPanel = &s.create("CarPanel");
        auto& carShow = carPanel->addComponent<CarSelectionShow>();
        for (int i = 0; i < 3; ++i)
            cars[i] = &s.create("car preview " + std::to_string(i), carPanel);
        carShow.carModel01 = cars[0];
        carShow.carModel02 = cars[1];
        carShow.carModel03 = cars[2];
        circuitPanel = &s.create("CircuitPanel");
        auto& circuitShow = circuitPanel->addComponent<CircuitSelectionShow>();
        for (int i = 0; i < 2; ++i)
            circuits[i] = &s.create("circuit image " + std::to_string(i), circuitPanel);
        circuitShow.circuitImage01 = circuits[0];
        circuitShow.circuitImage02 = circuits[1];
        SceneObject& viewer = s.create("CarViewer");
        menu = &s.create("MenuManager").addComponent<MainMenuManager>();
        menu->blackScreen = cover;
        menu->optionsPanel = optionsPanel;
        menu->carPanel = carPanel;
        menu->circuitPanel = circuitPanel;
        menu->carViewer = &viewer.transform();
        // Degrees per second, which is half a degree per frame at 60 frames a second; the
        // turntable test computes its expected angle from this.
        menu->carViewerSpeed = 30;
        menu->admob = game.sceneAdmob;
    }
    // Boots the game (unless it runs already) and opens the main menu by name.
    void openMenu() {
        // GM is null while no game runs. The check lets a test boot by itself first, or open the
        // menu repeatedly in one run, without booting twice.
        if (!GameManager::GM) game.boot();
        game.engine.loadScene(contract::kMainMenu);
        game.host.frame();  // the load happens at the end of this frame
        game.host.frame();  // the menu's first frame
        // A fatal assertion in a helper ends only the helper, so the calling test would still go
        // on after a failure here.
        ASSERT_EQ(game.sceneName(), contract::kMainMenu);
    }
    // The source belongs to the game state and not to the menu scene, which is why play counts can
    // be compared across reloads. Needs a booted game.
    AudioSource& music() { return *game.gm().music; }
};

}  // namespace

TEST_F(MainMenu, CarAndCircuitSwitchesStopAtTheirEnds) {
    openMenu();
    struct Case {
        int from;
        bool up;
        int to;
    };
    // Cars run from 0 to 2 and stop at both ends without wrapping: up from 2 stays 2, down from 0
    // stays 0. Setting the start value directly keeps a case independent of the one before.
    const Case carCases[] = {{0, true, 1},  {1, true, 2},  {2, true, 2},
                             {2, false, 1}, {1, false, 0}, {0, false, 0}};
    for (const Case& c : carCases) {
        game.gm().carSelected = c.from;
        menu->CarSwitch(c.up);
        EXPECT_EQ(game.gm().carSelected, c.to) << "car " << c.from << (c.up ? " up" : " down");
    }
    // Circuits are numbered 2 and 3, so 2 is the lower end here, not 0.
    const Case circuitCases[] = {{2, true, 3}, {3, true, 3}, {3, false, 2}, {2, false, 2}};
    for (const Case& c : circuitCases) {
        game.gm().circuitSelected = c.from;
        menu->CircuitSwitch(c.up);
        EXPECT_EQ(game.gm().circuitSelected, c.to)
            << "circuit " << c.from << (c.up ? " up" : " down");
    }
}

TEST_F(MainMenu, QualitySwitchStepsDownWrapsAndIsWrittenButNotSaved) {
    openMenu();
    game.gm().qualityLevel = 0;
    struct Step {
        int level;
        const char* label;
    };
    // From level 0 the first press wraps to 2, then 1, then 0, and the fourth wraps to 2 again.
    for (Step s : {Step{2, "ULTRA"}, Step{1, "HIGHT"}, Step{0, "MEDIUM"}, Step{2, "ULTRA"}}) {
        menu->QualitySwitch();
        EXPECT_EQ(game.gm().qualityLevel, s.level);
        EXPECT_EQ(qualityText->text, s.label);
        EXPECT_EQ(game.engine.quality().level(), s.level) << "applied at once";
        // The default of -1 is no valid level, so a key that was never written cannot pass as
        // level 0.
        EXPECT_EQ(game.store->getInt("QualityLevel", -1), s.level);
        // A level other than the one the store holds (the default here) waits for a save.
        EXPECT_EQ(game.store->hasUnsavedChanges(), s.level != 2);
    }
    EXPECT_EQ(game.store->saves, 0) << "the store is written out by the next save, not here";
}

TEST_F(MainMenu, OpeningPlaysTheMenuMusicAndLiftsTheCoverAfterOneSecondWithTheBanner) {
    game.showAds = 1;
    // Booted here and not by openMenu(), so that the time scale can be set to 0 before the menu
    // opens. The menu has to restore it, or a wait in game time would not end.
    game.boot();
    game.engine.time().setTimeScale(0);  // as a paused race would leave it
    openMenu();
    EXPECT_TRUE(game.gm().appHasBeenOpened);
    EXPECT_EQ(game.engine.time().timeScale(), 1.0f);
    EXPECT_EQ(music().clip, game.mainMusic);
    EXPECT_TRUE(music().isPlaying());
    EXPECT_FLOAT_EQ(music().volume(), 0.35f);
    EXPECT_TRUE(cover->activeSelf());
    // At 0.9 s neither the cover nor the banner has changed; the next 0.1 s completes the second
    // and must bring both.
    game.seconds(0.9);
    EXPECT_TRUE(cover->activeSelf());
    EXPECT_EQ(game.ads->count("createBanner"), 0);
    game.seconds(0.1);
    EXPECT_FALSE(cover->activeSelf());
    EXPECT_EQ(game.ads->count("createBanner"), 1);
}

TEST_F(MainMenu, WithAdsOffNoBannerIsCreated) {
    openMenu();
    // Twice the time the cover stays, so a banner due when it lifts would have appeared by now.
    game.seconds(2);
    EXPECT_FALSE(cover->activeSelf());
    EXPECT_EQ(game.ads->count("createBanner"), 0);
}

TEST_F(MainMenu, ComingBackFromARaceResetsTheCircuitKeepsTheCarAndSwitchesTheMusic) {
    openMenu();
    // Opening the menu again while its own clip is playing must leave the count as it is; only a
    // changed clip calls for a new play.
    uint64_t plays = music().playCount();
    openMenu();
    EXPECT_EQ(music().playCount(), plays) << "the menu music goes on without a restart";

    menu->CarSwitch(true);
    // Moves the circuit to 3, which is why the leave below lands in the second race and why the
    // later reset to 2 is visible.
    menu->CircuitSwitch(true);
    menu->LoadSceneWithAd();
    // The limit keeps a leave that never happens from hanging the test; the assertion after it
    // then fails.
    game.host.runUntil([&] { return game.sceneName() != contract::kMainMenu; }, 200);
    ASSERT_EQ(game.sceneName(), contract::kRace02);
    music().clip = game.gameMusic;  // the race changes the clip
    openMenu();
    EXPECT_EQ(game.gm().carSelected, 1);
    EXPECT_EQ(game.gm().circuitSelected, 2);
    EXPECT_EQ(music().clip, game.mainMusic);
    EXPECT_GT(music().playCount(), plays);
}

TEST_F(MainMenu, SoundOffReachesTheMusicAtOnceAndTheOptionsKeepShowingIt) {
    openMenu();
    menu->SoundSwitch();
    EXPECT_TRUE(game.gm().soundOff);
    EXPECT_TRUE(game.gm().wantSoundOff);
    EXPECT_EQ(soundText->text, "OFF");
    EXPECT_EQ(music().volume(), 0.0f) << "before any further frame";
    // Running on for a second shows that the frame-by-frame volume handling does not bring the
    // music back.
    game.seconds(1);
    EXPECT_EQ(music().volume(), 0.0f);
    EXPECT_TRUE(game.gm().soundOff) << "the game state keeps the wish";

    soundText->text = "ON";  // whatever the scene shows by default
    // No frame runs between closing, opening and the check, so the refresh has to come from the
    // activation itself.
    optionsPanel->setActive(false);
    optionsPanel->setActive(true);
    EXPECT_EQ(soundText->text, "OFF") << "the options panel shows it when opened again";

    menu->SoundSwitch();
    EXPECT_EQ(soundText->text, "ON");
    EXPECT_FLOAT_EQ(music().volume(), 0.35f);
    game.host.frame();
    EXPECT_FALSE(game.gm().soundOff);
    EXPECT_FLOAT_EQ(music().volume(), 0.35f);
}

TEST_F(MainMenu, TheOptionsPanelShowsTheQualityLabelAndNeverWritesOn) {
    openMenu();
    for (int level : {0, 1, 2}) {
        game.gm().qualityLevel = level;
        game.host.frame();
        // The label is dereferenced, so levels 0 to 2 must have one; a level such as 7 below has
        // none.
        EXPECT_EQ(qualityText->text, std::string(*lap::menu::qualityLabel(level)));
    }
    game.gm().qualityLevel = 7;  // no label: the text stays
    soundText->text = "scene default";
    game.host.frame();
    // Still the label of level 2, the last one the loop set.
    EXPECT_EQ(qualityText->text, "ULTRA");
    // Sound is on here, and the panel leaves the text alone in that case: it puts "OFF" there when
    // needed, while "ON" comes from SoundSwitch().
    EXPECT_EQ(soundText->text, "scene default");
}

TEST_F(MainMenu, ASwitchWithoutItsTextStopsAfterChangingTheSetting) {
    openMenu();
    LogCapture log;
    float volume = music().volume();
    game.engine.find(contract::kSoundText)->destroy();
    game.engine.find(contract::kQualityText)->destroy();
    // Lets the destruction take effect before the switches look for the texts.
    game.host.frame();
    // Emptied so that a write by the failing QualitySwitch() below would stand out.
    game.store->writes.clear();
    int quality = game.engine.quality().level();

    // As a control calls it: a failure is logged and the call ends.
    game.engine.guarded(menu, "action", [&] { menu->SoundSwitch(); });
    EXPECT_TRUE(game.gm().soundOff) << "the flags are already flipped";
    EXPECT_TRUE(game.gm().wantSoundOff);
    EXPECT_EQ(music().volume(), volume) << "but the volume step was not reached";

    game.gm().qualityLevel = 1;
    game.engine.guarded(menu, "action", [&] { menu->QualitySwitch(); });
    // The level had already stepped from 1 to 0 when the missing text ended the call, so neither
    // the engine's quality nor the store was reached.
    EXPECT_EQ(game.gm().qualityLevel, 0);
    EXPECT_EQ(game.engine.quality().level(), quality);
    EXPECT_TRUE(game.store->writes.empty());
    EXPECT_GE(log.count(std::string(contract::kSoundText)), 1);
}

TEST_F(MainMenu, LeavingCoversStopsTheMusicDestroysTheBannerAndLoadsTheScene) {
    // The wait is in seconds of game time from the call to the new scene; interstitials is how
    // many the leave must show.
    struct Case {
        const char* name;
        std::function<void(MainMenuManager&)> action;
        int circuit;
        double wait;
        std::string_view scene;
        int interstitials;
    };
    // Circuit 3 leads to the second race and 2 to the first. StartGame() is tried with 3 selected
    // and still goes to the first race, so it does not follow the selection.
    const Case cases[] = {
        {"loading scene", [](MainMenuManager& m) { m.LoadLoadingScene(); }, 3, 0.4,
         contract::kLoadingScene, 0},
        {"circuit with an ad", [](MainMenuManager& m) { m.LoadSceneWithAd(); }, 3, 1.0,
         contract::kRace02, 1},
        {"circuit with an ad", [](MainMenuManager& m) { m.LoadSceneWithAd(); }, 2, 1.0,
         contract::kRace01, 1},
        {"first circuit at once", [](MainMenuManager& m) { m.StartGame(); }, 3, 0.0,
         contract::kRace01, 0},
    };
    game.showAds = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openMenu();
        game.seconds(1.1);  // the banner is up
        game.interstitialReady();
        ASSERT_EQ(game.ads->banners.size(), 1u);
        // The copied handle keeps this round's banner within reach after the list is cleared;
        // clearing lets the next round expect exactly one again.
        auto banner = game.ads->banners.back();
        game.ads->banners.clear();
        int shownBefore = game.interstitialsShown();
        // Has to follow openMenu(), because opening the menu resets the circuit to 2.
        game.gm().circuitSelected = c.circuit;

        c.action(*menu);
        // Checked before a frame runs: covering the screen and stopping the music belong to the
        // call, only the load waits.
        EXPECT_TRUE(cover->activeSelf());
        EXPECT_FALSE(music().isPlaying());
        float t0 = game.engine.time().time();
        bool left =
            game.host.runUntil([&] { return game.sceneName() != contract::kMainMenu; }, 200);
        ASSERT_TRUE(left);
        float waited = game.engine.time().time() - t0;
        EXPECT_GE(waited, c.wait - 1e-4);
        // Time moves in whole frames, so a leave may come up to one frame late: a wait of 0.4 s
        // may measure as much as about 0.417 s. The 1e-4 absorbs float rounding.
        EXPECT_LE(waited, c.wait + 1.0 / 60 + 1e-4);
        EXPECT_EQ(game.sceneName(), c.scene);
        EXPECT_TRUE(banner->destroyed);
        EXPECT_EQ(game.interstitialsShown() - shownBefore, c.interstitials);
    }
}

TEST_F(MainMenu, TheInterstitialAfterTheOptionsCoversTheMenuForAFrameAndAQuarterSecond) {
    // The first round shows the ad and the second must do nothing. The game state is destroyed in
    // between, so openMenu() boots again with the new setting.
    for (int showAds : {1, 0}) {
        SCOPED_TRACE(showAds);
        game.showAds = showAds;
        openMenu();
        // Outlasts the opening cover, which lifts after one second, so a cover seen below comes
        // from the ad.
        game.seconds(1.1);
        if (showAds) game.interstitialReady();
        int shownBefore = game.interstitialsShown();
        menu->ShowIntersiticialAd();
        EXPECT_EQ(cover->activeSelf(), showAds == 1);
        EXPECT_EQ(game.interstitialsShown() - shownBefore, showAds);
        if (showAds) {
            EXPECT_TRUE(game.admob().intersticialClosed);
        }
        game.host.frame();
        // One frame plus 0.2 s is about 0.217 s, short of the 0.267 s the cover lasts; the further
        // 0.1 s goes past it.
        game.seconds(0.2);
        EXPECT_EQ(cover->activeSelf(), showAds == 1);
        game.seconds(0.1);
        EXPECT_FALSE(cover->activeSelf());
        GameManager::GM->object().destroy();  // the next round is a fresh run
        game.host.frame();
    }
}

TEST_F(MainMenu, TheTurntableTurnsAndResetsWithTheCircuit) {
    openMenu();
    Transform& viewer = *menu->carViewer;
    game.seconds(1);
    // The table turns towards negative angles: 61 frames of half a degree make -30.5, which reads
    // as 329.5.
    EXPECT_NEAR(viewer.localEulerAngles().y, 329.5, 0.05)
        << "30 degrees a second (one frame ran before)";
    // Set away from 2 so that the reset of the circuit shows.
    game.gm().circuitSelected = 3;
    menu->ResetCarViewer();
    EXPECT_NEAR(angleBetween(viewer.rotation(), identityQuat()), 0, 1e-3);
    EXPECT_EQ(game.gm().circuitSelected, 2);
}

TEST_F(MainMenu, PreviewsShowTheChosenCarAndCircuitOnly) {
    openMenu();
    for (int car : {0, 1, 2}) {
        game.gm().carSelected = car;
        game.host.frame();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(cars[i]->activeSelf(), i == car) << "car " << car;
    }
    game.gm().carSelected = 3;  // no such car: the previews stay
    game.host.frame();
    // Car 2 was the loop's last choice, so its preview is the one that stays.
    EXPECT_TRUE(cars[2]->activeSelf());
    carPanel->setActive(false);
    // Checked on the previews' own flags and without a frame in between, so closing the panel must
    // switch them off at once.
    for (SceneObject* c : cars)
        EXPECT_FALSE(c->activeSelf()) << "a hidden panel hides its previews";
    game.gm().carSelected = 0;
    carPanel->setActive(true);
    EXPECT_TRUE(cars[0]->activeSelf()) << "shown again at once when the panel opens";

    for (int circuit : {2, 3}) {
        game.gm().circuitSelected = circuit;
        game.host.frame();
        EXPECT_EQ(circuits[0]->activeSelf(), circuit == 2);
        EXPECT_EQ(circuits[1]->activeSelf(), circuit == 3);
    }
    game.gm().circuitSelected = 5;
    game.host.frame();
    // Circuit 5 has no image, so that of circuit 3 stays.
    EXPECT_TRUE(circuits[1]->activeSelf());
}

// The sound bank makes the menu piece louder by the volume the menus play it at.
TEST(MainMenuMusic, TheSoundBankLevelsTheMenuPieceForTheMenusVolume) {
    // The two values are set in separate places. Changing one alone would level the menu piece for
    // a volume it is not played at.
    EXPECT_EQ(SoundBank::Options{}.menuMusicVolume, menu::kMenuMusicVolume);
}
