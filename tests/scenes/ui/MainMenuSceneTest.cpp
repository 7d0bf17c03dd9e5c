/*
 * Drives the main menu as a player would, by pointer taps, by arrow keys and submit, or by calling
 * a button's handler where the press itself is not the point. Each test gets its own MenuScreen,
 * opens it and, before going on to use the panels, lets the black cover of the first second lift
 * with settle(). The tests build their own UiSystem on the game's engine and then compare the
 * panels that show, the texts and the game state. Assets a test wants to change must be set before
 * open(), which is where the menu is assembled from them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ErrorCount.h"
#include "MenuScreenFixture.h"
#include "UiProbe.h"
#include "ads/AdmobManager.h"
#include "scenes/ui/MainMenuScene.h"
#include "screens/CarSelectionShow.h"
#include "screens/CircuitSelectionShow.h"
#include "screens/MainMenuManager.h"
#include "screens/UpdateOptions.h"

using namespace lap;
using screentest::MenuScreen;

namespace {

// Moves the keyboard focus onto `target` with arrow presses only, the way a player
// would (a bounded number of presses, each toward it along the larger gap).
bool focusByKeys(UiSystem& ui, Engine& engine, Button& target) {
    // Twelve presses are the limit, so a focus that circles without arriving ends in false and not
    // in an endless loop.
    for (int step = 0; step < 12; ++step) {
        Button* f = ui.focusedButton();
        if (f == &target) return true;
        // With nothing focused there is no place to measure from; one press gives the focus a
        // starting button, and it counts as one of the twelve.
        if (!f) {
            ui.navigate(0, -1);
            continue;
        }
        Vec2 from, to;
        // Measured again on every step, since the focused button changes; a button whose centre
        // can't be had ends the search.
        if (!uiprobe::centreOf(ui, engine, f->object(), from) ||
            !uiprobe::centreOf(ui, engine, target.object(), to))
            return false;
        Vec2 d = to - from;  // top-left origin: y grows downwards
        // The larger gap picks the axis, and equal gaps go vertical. With d = (30, -80) the target
        // is mostly above, so the press is navigate(0, 1).
        if (std::fabs(d.x) > std::fabs(d.y))
            ui.navigate(d.x > 0 ? 1 : -1, 0);
        else
            ui.navigate(0, d.y > 0 ? -1 : 1);
        // The same press from the same button would be chosen again, so there is no use in going
        // on.
        if (ui.focusedButton() == f) return false;  // stuck
    }
    // The twelfth press may have landed on the target after the check at the top of the loop.
    return ui.focusedButton() == &target;
}

// Press and release come as a pair, so no submit is left held for the next step.
void enter(UiSystem& ui) {
    ui.submitDown();
    ui.submitUp();
}

// The references point into screen, so screen has to stay the first member. They hold good after
// open() because it assigns the assembled menu into the same object.
struct MainMenuScreen : ::testing::Test {
    MenuScreen screen;
    Engine& engine = screen.game.engine;
    MainMenuScene& m = screen.menu;
    void frame() { screen.game.host.frame(); }
    // Which of the panels show.
    std::string showing() {
        std::string s;
        // The order here fixes the order of the names in the result, which the tests compare as a
        // whole string.
        const std::pair<const char*, Ref<SceneObject>*> panels[] = {
            {"main", &m.mainPanel},       {"selection", &m.selectionPanel},
            {"car", &m.carPanel},         {"circuit", &m.circuitPanel},
            {"options", &m.optionsPanel}, {"controls", &m.controlsPanel}};
        // A panel counts only if its parents are active too. The car step gives "selection car",
        // since the selection panel shows together with the step inside it.
        for (auto& [name, p] : panels)
            if ((*p)->activeInHierarchy()) s += std::string(s.empty() ? "" : " ") + name;
        return s;
    }
};

}  // namespace

TEST_F(MainMenuScreen, TheControllerIsWiredToItsPanelsCoverTurntableAndAdManager) {
    // Made before open(), so that errors from assembling the menu are counted as well as those
    // from using it.
    screentest::ErrorCount errors;
    screen.open();
    MainMenuManager& manager = *m.manager;
    EXPECT_EQ(manager.mainPanel.get(), m.mainPanel.get());
    EXPECT_EQ(manager.selectionPanel.get(), m.selectionPanel.get());
    EXPECT_EQ(manager.carPanel.get(), m.carPanel.get());
    EXPECT_EQ(manager.circuitPanel.get(), m.circuitPanel.get());
    EXPECT_EQ(manager.optionsPanel.get(), m.optionsPanel.get());
    EXPECT_EQ(manager.controlsPanel.get(), m.controlsPanel.get());
    EXPECT_EQ(manager.blackScreen.get(), m.blackScreen.get());
    EXPECT_EQ(manager.carViewer.get(), m.carViewer.get());
    EXPECT_GT(manager.carViewerSpeed, 0);
    ASSERT_TRUE(manager.admob);
    EXPECT_EQ(manager.admob->object().name(), contract::kAdmobManagerObject);
    EXPECT_EQ(engine.find(contract::kAdmobManagerObject), &manager.admob->object());

    // The option texts are found by name while the options show, as the switches find them.
    m.options->onClick();
    EXPECT_EQ(engine.find(contract::kSoundText), &m.soundText->object());
    EXPECT_EQ(engine.find(contract::kQualityText), &m.qualityText->object());
    EXPECT_EQ(m.soundText->text, "ON");
    m.optionsBack->onClick();
    // The 3D part: the main camera and a sun.
    EXPECT_EQ(engine.mainCamera(), m.camera.get());
    EXPECT_TRUE(m.sun);
    EXPECT_TRUE(m.circuitShow);
    EXPECT_EQ(m.circuitShow->circuitImage01.get(), m.circuitImage[0].get());
    // Without preview models nothing is built on the turntable.
    EXPECT_FALSE(m.carShow);
    EXPECT_EQ(m.carViewer->children().size(), 2u) << "only the plinth and its ring";

    // The record texts start as the record displays' placeholders.
    EXPECT_EQ(m.bestLap.minutes->text, "--");
    EXPECT_EQ(m.bestTime.hundredths->text, "--");
    EXPECT_EQ(m.bestPlace->text, "- - - - - -");
    EXPECT_EQ(m.bestLapObject->getComponentsInChildren<Text>(true).size(), 3u);
    EXPECT_EQ(m.bestTimeObject->getComponentsInChildren<Text>(true).size(), 3u);

    // Opening: covered, main panel only; the cover lifts after a second and it then
    // shields nothing.
    EXPECT_TRUE(m.blackScreen->activeSelf());
    EXPECT_EQ(showing(), "main");
    UiSystem ui(engine);
    // The cover is still up, so this tap at PLAY must change nothing; the same tap after settle()
    // opens the car step.
    uiprobe::tap(ui, engine, m.play->object());
    EXPECT_EQ(showing(), "main") << "the cover takes the tap";
    screen.settle();
    EXPECT_FALSE(m.blackScreen->activeSelf());
    uiprobe::tap(ui, engine, m.play->object());
    EXPECT_EQ(showing(), "selection car");
    EXPECT_TRUE(errors.errors.empty()) << errors.first();
}

TEST_F(MainMenuScreen, KeyboardFocusReachesEveryPanelAndEveryControl) {
    screen.open();
    screen.settle();
    UiSystem ui(engine);
    GameManager& gm = screen.game.gm();

    ui.navigate(0, -1);  // the first key press lands on PLAY
    ASSERT_EQ(ui.focusedButton(), m.play.get());
    enter(ui);
    // After a press that switches panels the UI needs a new frame to move the focus onto the new
    // panel's main button. Presses that only change a choice are followed by a whole game frame
    // instead, so that the menu can write its texts and pictures.
    ui.beginFrame(engine);
    EXPECT_EQ(showing(), "selection car");
    EXPECT_EQ(ui.focusedButton(), m.carContinue.get()) << "each step opens on its main button";

    ASSERT_TRUE(focusByKeys(ui, engine, *m.carNext));
    enter(ui);
    frame();
    // Cars are counted from zero, so one press of NEXT from the first car gives 1, the entry
    // cars[1].
    EXPECT_EQ(gm.carSelected, 1);
    EXPECT_EQ(m.carName->text, screen.assets.cars[1].name);
    ASSERT_TRUE(focusByKeys(ui, engine, *m.carContinue));
    enter(ui);
    ui.beginFrame(engine);
    EXPECT_EQ(showing(), "selection circuit");
    EXPECT_EQ(ui.focusedButton(), m.start.get());
    ASSERT_TRUE(focusByKeys(ui, engine, *m.circuitNext));
    enter(ui);
    frame();
    EXPECT_EQ(gm.circuitSelected, contract::kCircuit02);
    EXPECT_EQ(m.circuitName->text, screen.assets.circuitName[1]);
    EXPECT_TRUE(m.circuitImage[1]->activeSelf());
    EXPECT_FALSE(m.circuitImage[0]->activeSelf());

    ASSERT_TRUE(focusByKeys(ui, engine, *m.circuitBack));
    enter(ui);
    ui.beginFrame(engine);
    EXPECT_EQ(showing(), "selection car");
    ASSERT_TRUE(focusByKeys(ui, engine, *m.carBack));
    enter(ui);
    ui.beginFrame(engine);
    EXPECT_EQ(showing(), "main");
    EXPECT_EQ(ui.focusedButton(), m.play.get());

    ASSERT_TRUE(focusByKeys(ui, engine, *m.options));
    enter(ui);
    ui.beginFrame(engine);
    EXPECT_EQ(showing(), "options");
    EXPECT_EQ(ui.focusedButton(), m.sound.get());
    // The options open with the sound button focused, so submit works without any arrow press.
    enter(ui);
    frame();
    EXPECT_TRUE(gm.soundOff);
    EXPECT_EQ(m.soundText->text, "OFF");
    ASSERT_TRUE(focusByKeys(ui, engine, *m.quality));
    enter(ui);
    frame();
    EXPECT_EQ(m.qualityText->text, "HIGHT");
    ASSERT_TRUE(focusByKeys(ui, engine, *m.optionsBack));
    enter(ui);
    ui.beginFrame(engine);
    EXPECT_EQ(showing(), "main");

    ASSERT_TRUE(focusByKeys(ui, engine, *m.controls));
    enter(ui);
    ui.beginFrame(engine);
    EXPECT_EQ(showing(), "controls");
    EXPECT_EQ(ui.focusedButton(), m.controlsBack.get());
    enter(ui);
    ui.beginFrame(engine);
    EXPECT_EQ(showing(), "main");

    // QUIT is only reached here, not pressed; the next test covers what it does.
    ASSERT_TRUE(focusByKeys(ui, engine, *m.quit));
}

TEST_F(MainMenuScreen, StartGoesThroughTheLoadingSceneAndQuitAsksFirst) {
    screen.open();
    screen.settle();
    UiSystem ui(engine);
    // QUIT opens the exit confirmation (ads are off: at once), which saves before quitting.
    uiprobe::tap(ui, engine, m.quit->object());
    screen.game.host.frame();
    EXPECT_TRUE(screen.game.gm().isWantingToExit);
    EXPECT_TRUE(screen.game.gm().blackScreenMain->activeSelf());
    // Asking is not quitting: the engine must not have been told to stop while the question is
    // open.
    EXPECT_FALSE(engine.quitRequested());
    // Answering no takes the confirmation away, so the rest of the test can go on with the menu.
    require(engine.find(contract::kGameManagerObject), "GAMEMANAGER")
        ->getComponent<IsWantingToExit>()
        ->AppDontQuit();
    screen.game.host.frame();

    m.play->onClick();
    m.carContinue->onClick();
    screen.game.gm().circuitSelected = contract::kCircuit02;
    uiprobe::tap(ui, engine, m.start->object());
    // The cover is back at once on START, and the loading scene has taken over within the half
    // second that follows.
    EXPECT_TRUE(m.blackScreen->activeSelf());
    screen.game.seconds(0.5);
    EXPECT_EQ(screen.game.sceneName(), contract::kLoadingScene);
}

TEST_F(MainMenuScreen, PreviewModelsStandOnTheTurntableAndOnlyTheChosenOneShows) {
    std::vector<int> built;
    screen.assets.makeCarPreview = [&](Scene& s, int car, SceneObject& parent) -> SceneObject& {
        built.push_back(car);
        return s.create("Preview" + std::to_string(car), &parent);
    };
    screen.open();
    screen.settle();
    // Each car is built once, in order, even though only one of them shows.
    EXPECT_EQ(built, (std::vector<int>{0, 1, 2}));
    ASSERT_TRUE(m.carShow);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m.carPreview[i]->transform().parent(), m.carViewer.get());
    EXPECT_TRUE(m.carPreview[0]->activeInHierarchy());
    EXPECT_FALSE(m.carPreview[1]->activeInHierarchy());
    m.play->onClick();
    m.carNext->onClick();
    frame();
    EXPECT_TRUE(m.carPreview[1]->activeInHierarchy());
    EXPECT_FALSE(m.carPreview[0]->activeInHierarchy());
    // The circuit step and the option cards have the stage to themselves.
    m.carContinue->onClick();
    frame();
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(m.carPreview[i]->activeInHierarchy());
    // And the turntable turns all the while.
    Vec3 before = m.carViewer->localEulerAngles();
    screen.game.seconds(1);
    // Only that the angle has changed is checked, so the turning speed can be altered freely.
    EXPECT_NE(m.carViewer->localEulerAngles().y, before.y);
}
