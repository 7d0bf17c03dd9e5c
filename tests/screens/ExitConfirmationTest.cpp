/*
 * Checks what the back key does before the start screen is passed, in the menu, during a race and
 * its countdown, with and without ads, and what the two answers lead to. The fixture puts
 * IsWantingToExit on the game-state object and registers small scenes; open() boots the game,
 * marks the start screen as passed and loads one of them. From there a test presses back, reads
 * the flags, panels and time scale, and answers by calling AppDontQuit or AppQuit directly.
 * Settings such as showAds and overCover have to be set before open(), because the boot happens
 * there.
 */
#include <gtest/gtest.h>

#include "ScreenGame.h"
#include "screens/IsWantingToExit.h"
#include "screens/PlayMenuManager.h"
#include "state/RecordKeys.h"

using namespace lap;
using screentest::Game;

namespace {

// The exit confirmation on the game-state object, as the game has it, a main menu and
// the first circuit with its in-race menu on "CANVAS".
struct ExitConfirmation : ::testing::Test {
    Game game;
    // These pointers are set by the callbacks registered in SetUp: exit when the game state is
    // made, the two below when a race scene is built. Until then they are null.
    IsWantingToExit* exit = nullptr;
    PlayMenuManager* raceMenu = nullptr;
    SceneObject* pausePanel = nullptr;

    // Registers the callbacks and scenes but does not boot, which leaves each test free to change
    // the game's settings or fill the store first.
    void SetUp() override {
        game.startExtras = [this](Scene&, SceneObject& holder) {
            exit = &holder.addComponent<IsWantingToExit>();
        };
        game.scene(contract::kMainMenuIndex, contract::kMainMenu, {});
        // The in-race menu with just what its frame step needs: the control layer and the
        // pause panel (its scene set-up finds no car and stops, which is fine here).
        game.scene(contract::kRace01Index, contract::kRace01, [this](Scene& s) {
            SceneObject& canvas = s.create(std::string(contract::kCanvas));
            pausePanel = &s.create("PauseMenu", &canvas);
            pausePanel->setActive(false);
            raceMenu = &canvas.addComponent<PlayMenuManager>();
            raceMenu->gameMenu = &s.create("GameMenu", &canvas).addComponent<CanvasGroup>();
            raceMenu->pauseMenu = pausePanel;
        });
    }
    // Boots the game past its start screen and opens a scene.
    void open(std::string_view scene) {
        game.boot();
        // Without this flag the back key is ignored, as the first test shows.
        game.gm().appHasStarted = true;
        game.engine.loadScene(scene);
        game.host.runFrames(2);
        ASSERT_EQ(game.sceneName(), scene);
    }
    GameManager& gm() { return game.gm(); }
    bool panelShown() { return gm().blackScreenMain->activeSelf(); }
    bool overCoverShown() { return gm().blackScreenMainOver->activeSelf(); }
    float timeScale() { return game.engine.time().timeScale(); }
};

}  // namespace

TEST_F(ExitConfirmation, TheBackKeyDoesNothingBeforeTheStartScreenIsPassed) {
    game.boot();
    ASSERT_FALSE(gm().appHasStarted);
    game.pressBack();
    // One more frame, so that a reaction coming a frame late would be caught as well.
    game.host.frame();
    EXPECT_FALSE(gm().isWantingToExit);
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_FALSE(game.engine.quitRequested());
}

TEST_F(ExitConfirmation, WithoutAdsThePanelOpensInTheFrameOfThePressAndFurtherPressesAreIgnored) {
    open(contract::kMainMenu);
    // Starts from a player who wants sound, so the silence checked below can be put down to the
    // panel.
    gm().wantSoundOff = false;
    game.pressBack();
    EXPECT_TRUE(gm().isWantingToExit);
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(timeScale(), 0.0f);
    EXPECT_TRUE(gm().exitIntesticialShown);
    EXPECT_FALSE(game.engine.quitRequested())
        << "the over-cover is configured, so the panel asks first";
    game.host.frame();
    EXPECT_TRUE(gm().soundOff) << "all sound is off while the panel is up";
    EXPECT_TRUE(panelShown());

    // Cleared by hand as a probe: if a further press started the sequence again, the flag would
    // come back as true.
    gm().exitIntesticialShown = false;  // a second run of the sequence would set it again
    game.pressBack();
    game.pressBack();
    EXPECT_FALSE(gm().exitIntesticialShown);
    EXPECT_EQ(game.engine.runningSequences(exit), 0);
    EXPECT_FALSE(game.engine.quitRequested());
    // The total number of ad calls equals the number of initialize calls, so a single call of
    // another kind would fail this.
    EXPECT_EQ(game.ads->calls.size(), game.ads->count("initialize")) << "no ad work with ads off";

    // The flags and the time scale are put back within the call itself; the panel and the sound
    // follow in the next frame.
    exit->AppDontQuit();
    EXPECT_FALSE(gm().isWantingToExit);
    EXPECT_FALSE(gm().exitIntesticialShown);
    EXPECT_EQ(timeScale(), 1.0f);
    game.host.frame();
    EXPECT_FALSE(panelShown()) << "the game state hides the panel on the next frame";
    EXPECT_FALSE(gm().soundOff) << "and gives the sound back";
}

TEST_F(ExitConfirmation, WithAdsTheInterstitialComesFirstAndThePanelAQuarterSecondOfRealTimeLater) {
    game.showAds = 1;
    open(contract::kMainMenu);
    game.admob().ShowBanner();
    game.interstitialReady();
    // At scale 0 a wait counted in game time would never end, so the panel can appear only if the
    // delay runs on real time.
    game.engine.time().setTimeScale(0);  // even a paused game gets its panel
    game.pressBack();
    EXPECT_TRUE(gm().isWantingToExit);
    EXPECT_TRUE(overCoverShown());
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(game.ads->count("banner1.hide"), 1);
    EXPECT_EQ(game.interstitialsShown(), 1);
    EXPECT_TRUE(game.admob().intersticialClosed);
    // Taken after the press, so banner shows from before it do not count.
    int showsBefore = game.ads->count("banner1.show");
    game.host.frame();
    // One frame plus 0.2 s is about 0.22 s, still short of the quarter second; the further 0.1 s
    // below brings it to about 0.32 s, past it.
    game.seconds(0.2);
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(game.ads->count("banner1.show"), showsBefore) << "the banner stays hidden meanwhile";
    game.seconds(0.1);
    EXPECT_FALSE(overCoverShown());
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(timeScale(), 0.0f);
    EXPECT_FALSE(game.engine.quitRequested());
}

TEST_F(ExitConfirmation, InARaceTheRunningRaceComesBackPausedAndTheCountdownJustFreezes) {
    for (bool running : {true, false}) {
        SCOPED_TRACE(running ? "racing" : "countdown");
        open(contract::kRace01);
        // This flag separates the two cases: once the intro has ended the back key pauses the
        // race, before that it only stops time.
        raceMenu->introEnd = running;  // the countdown is over, or still on
        game.host.frame();
        game.pressBack();
        EXPECT_EQ(timeScale(), 0.0f) << "the race or its countdown stands still";
        EXPECT_EQ(raceMenu->paused, running);
        EXPECT_EQ(raceMenu->carSoundOff, running);
        // Gives the in-race menu a full second of frames in which it could set the time scale back
        // or open its pause panel.
        game.seconds(1);
        EXPECT_EQ(timeScale(), 0.0f)
            << "the in-race menu leaves the time scale to the confirmation";
        EXPECT_FALSE(pausePanel->activeSelf());

        exit->AppDontQuit();
        EXPECT_FALSE(gm().isWantingToExit);
        game.host.frame();
        EXPECT_FALSE(panelShown());
        EXPECT_EQ(pausePanel->activeSelf(), running) << "a running race lands in its pause panel";
        EXPECT_EQ(timeScale(), running ? 0.0f : 1.0f) << "the countdown simply goes on";
        if (running) {
            // Answering NO leaves a running race paused, so the player still has to resume it;
            // only then does time run again.
            raceMenu->ResumeScene();
            game.host.frame();
            EXPECT_EQ(timeScale(), 1.0f);
            EXPECT_FALSE(pausePanel->activeSelf());
        }
        // The game state outlives scene loads, so it is destroyed here to let the next round boot
        // a fresh one instead of inheriting this round's flags.
        GameManager::GM->object().destroy();
        game.host.frame();
    }
}

TEST_F(ExitConfirmation, OutsideTheCircuitsNoRaceIsPaused) {
    // The scene has a circuit's build index and a race menu past its countdown, but not a
    // circuit's name. The panel still opens, and the race menu is left alone.
    game.scene(contract::kRace02Index, "Showroom", [this](Scene& s) {
        raceMenu = &s.create(std::string(contract::kCanvas)).addComponent<PlayMenuManager>();
        raceMenu->introEnd = true;
    });
    open("Showroom");
    game.pressBack();
    EXPECT_TRUE(panelShown());
    EXPECT_FALSE(raceMenu->paused);
}

TEST_F(ExitConfirmation, QuittingHandsEveryKeyToTheStoreWhichSavesOnlyChanges) {
    // What an earlier run left in the store.
    game.store->setFloat("Race01LastTimeTotal", 95.25f);
    game.store->setInt("HasEndedRace02ATime", 4);
    game.store->setInt("PlayerPosition_Race01", 2);
    game.store->setInt("QualityLevel", 1);
    // Saved before the game boots, so these values count as already on file and quitting finds no
    // difference in them.
    game.store->save();
    open(contract::kMainMenu);
    // Drops the writes made so far, so the list compared below holds just those of the press and
    // the quit.
    game.store->writes.clear();
    int saves = game.store->saves;

    game.pressBack();
    exit->AppQuit();
    // Compared as a whole list, so order and repeats matter as well as the names: a new record key
    // has to be added here at the place where it is written.
    const std::vector<std::string> expected = {
        "Race01LastTimeTotal",
        "Race02LastTimeTotal",
        "Race01LastLapTime",
        "Race02LastLapTime",
        "HasEndedRace01ATime",
        "HasEndedRace02ATime",
        "HasEndedALapRace01ATime",
        "HasEndedALapRace02ATime",
        "PlayerPosition_Race01",
        "PlayerPosition_Race02",
        "RecordMinutesNumber_Race01",
        "RecordSecondsNumber_Race01",
        "RecordMillisecondsNumber_Race01",
        "RecordMinutesNumber_Race01BestLap",
        "RecordSecondsNumber_Race01BestLap",
        "RecordMillisecondsNumber_Race01BestLap",
        "RecordMinutesNumber_Race02",
        "RecordSecondsNumber_Race02",
        "RecordMillisecondsNumber_Race02",
        "RecordMinutesNumber_Race02BestLap",
        "RecordSecondsNumber_Race02BestLap",
        "RecordMillisecondsNumber_Race02BestLap",
        "QualityLevel",
        "MusicVolume",
        "EffectsVolume",
        "FullScreen",
        "SteeringSensitivity",
        "StickDeadZone",
        "CarSelected",
        "GhostCar",
        "SpeedSteering",
    };
    EXPECT_EQ(game.store->writes, expected);
    // Writing a key and saving the file are counted apart: 31 keys are handed over, yet the number
    // of saves stays the same.
    EXPECT_EQ(game.store->saves, saves)
        << "nothing changed: nothing is written over what the file holds";
    EXPECT_FALSE(game.store->hasUnsavedChanges());
    EXPECT_TRUE(game.engine.quitRequested());
    EXPECT_FLOAT_EQ(game.store->getFloat("Race01LastTimeTotal"), 95.25f);
    EXPECT_EQ(game.store->getInt("HasEndedRace02ATime"), 4);
    EXPECT_EQ(game.store->getInt("PlayerPosition_Race01"), 2);
    EXPECT_EQ(game.store->getInt("QualityLevel"), 1);
    EXPECT_EQ(game.store->getInt("HasEndedRace01ATime", -1), 0) << "defaults are written too";

    // A change of this run is on disk before the game ends.
    game.gm().hasEndedRace01ATime = 1;
    exit->AppQuit();
    EXPECT_EQ(game.store->saves, saves + 1);
    EXPECT_FALSE(game.store->hasUnsavedChanges());
}

TEST_F(ExitConfirmation, WithoutAnOverCoverTheFirstBackPressQuits) {
    game.overCover = false;
    open(contract::kMainMenu);
    game.pressBack();
    EXPECT_TRUE(game.engine.quitRequested());
    // The list is not cleared in this test, so the equal count also shows that the boot wrote no
    // keys and that quitting went through them once; a second pass would double it.
    EXPECT_EQ(game.store->writes.size(), size_t(records::kKeyCount));
    EXPECT_FALSE(game.store->hasUnsavedChanges());
}
