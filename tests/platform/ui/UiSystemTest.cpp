#include <gtest/gtest.h>

#include "UiTestScene.h"
#include "platform/core/HeadlessHost.h"
#include "platform/core/Require.h"
#include "platform/ui/UiSystem.h"

using namespace lap;
using namespace lap::uitest;

// Pointer coordinates are top-left based: a reference point (x, y up) on a 1280 x 720
// framebuffer is (x, 720 - y).
static float down(float yUp) {
    return 720 - yUp;
}

struct UiSystemTest : ::testing::Test {
    Engine engine;
    UiSystem ui{engine};
    SceneObject& cv = canvas(engine);
};

TEST_F(UiSystemTest, ClickRunsOnReleaseInsideOnlyAndHeldTracksThePointer) {
    int clicks = 0;
    std::vector<bool> holds;
    Button& b = button(engine, cv, "Pause", {100, 100}, {80, 80}, &clicks);
    b.onHold = [&](bool h) { holds.push_back(h); };

    ui.pointerDown(UiSystem::kMousePointer, 100, down(100));
    EXPECT_TRUE(b.held);
    ui.pointerUp(UiSystem::kMousePointer, 110, down(110));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(b.held);

    // Pressed, dragged off (no longer held), released outside: no click.
    ui.pointerDown(UiSystem::kMousePointer, 100, down(100));
    ui.pointerMove(UiSystem::kMousePointer, 300, down(300));
    EXPECT_FALSE(b.held);
    ui.pointerMove(UiSystem::kMousePointer, 90, down(90));
    EXPECT_TRUE(b.held);
    ui.pointerMove(UiSystem::kMousePointer, 300, down(300));
    ui.pointerUp(UiSystem::kMousePointer, 300, down(300));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(holds, (std::vector<bool>{true, false, true, false, true, false}));

    // A press that starts elsewhere and is released on the button is no click either.
    ui.pointerDown(UiSystem::kMousePointer, 600, down(600));
    ui.pointerUp(UiSystem::kMousePointer, 100, down(100));
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiSystemTest, TopmostElementWinsAcrossSiblingsAndCanvases) {
    int under = 0, over = 0, overlay = 0;
    button(engine, cv, "Under", {200, 200}, {100, 100}, &under);
    button(engine, cv, "Over", {250, 200}, {100, 100}, &over);  // later sibling: drawn on top
    ui.pointerDown(1, 220, down(200));
    ui.pointerUp(1, 220, down(200));
    EXPECT_EQ(over, 1);
    EXPECT_EQ(under, 0);

    // A plain panel on a higher canvas shields everything below it...
    SceneObject& menu = canvas(engine, "Menu", 10);
    SceneObject& panel = rect(engine, menu, "Panel", {0, 0}, {0, 0}, {0, 0}, {1280, 720});
    panel.addComponent<Image>();
    EXPECT_EQ(ui.buttonAt(220, down(200)), nullptr);
    EXPECT_EQ(ui.raycast(220, down(200)), &panel);
    // ...but a text label does not, nor a button's icon, which presses the button.
    panel.setActive(false);
    button(engine, menu, "Resume", {640, 360}, {200, 80}, &overlay);
    SceneObject& label = rect(engine, *engine.find("Resume"), "Label", {0.5f, 0.5f}, {0.5f, 0.5f},
                              {0, 0}, {300, 100});
    label.addComponent<Text>().text = "RESUME";
    SceneObject& icon =
        rect(engine, *engine.find("Resume"), "Icon", {0, 0.5f}, {0.5f, 0.5f}, {20, 0}, {30, 30});
    icon.addComponent<Image>();
    EXPECT_EQ(ui.raycast(560, down(360)), &icon);
    ui.pointerDown(2, 560, down(360));
    ui.pointerUp(2, 560, down(360));
    ui.pointerDown(3, 739, down(360));  // inside the label's rectangle, just inside the button
    ui.pointerUp(3, 739, down(360));
    EXPECT_EQ(overlay, 2);
}

struct GroupCase {
    const char* name;
    bool interactable, blocksInput;
    bool buttonReacts, underneathReacts;
};

// Interactable false makes the buttons inert but still shields what is underneath;
// blocksInput false lets pointers fall through to the button below.
TEST_F(UiSystemTest, CanvasGroupsGateTheButtonsBelowThem) {
    const GroupCase cases[] = {
        {"enabled", true, true, true, false},
        {"inert", false, true, false, false},
        {"pass-through", true, false, false, true},
        {"off", false, false, false, true},
    };
    int below = 0;
    button(engine, cv, "Below", {640, 360}, {300, 300}, &below);
    SceneObject& menu = canvas(engine, "Menu", 1);
    SceneObject& group = rect(engine, menu, "Group", {0, 0}, {0, 0}, {0, 0}, {1280, 720});
    auto& g = group.addComponent<CanvasGroup>();
    int mine = 0;
    Button& b = button(engine, group, "Mine", {640, 360}, {100, 100}, &mine);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g.interactable = c.interactable;
        g.blocksInput = c.blocksInput;
        int mine0 = mine, below0 = below;
        ui.pointerDown(7, 640, down(360));
        EXPECT_EQ(b.held, c.buttonReacts);
        ui.pointerUp(7, 640, down(360));
        EXPECT_EQ(mine - mine0, c.buttonReacts ? 1 : 0);
        EXPECT_EQ(below - below0, c.underneathReacts ? 1 : 0);
    }
}

TEST_F(UiSystemTest, SeveralFingersHoldSeveralButtonsAtOnce) {
    Button& left = button(engine, cv, "Left", {100, 100}, {140, 140});
    Button& right = button(engine, cv, "Right", {260, 100}, {140, 140});
    Button& gas = button(engine, cv, "Gas", {1180, 100}, {140, 140});
    left.pressOnEnter = right.pressOnEnter = gas.pressOnEnter = true;

    ui.pointerDown(10, 100, down(100));   // thumb on "steer left"
    ui.pointerDown(11, 1180, down(100));  // other thumb on the throttle
    EXPECT_TRUE(left.held);
    EXPECT_TRUE(gas.held);
    // The steering thumb slides across to "steer right" without lifting.
    ui.pointerMove(10, 260, down(100));
    EXPECT_FALSE(left.held);
    EXPECT_TRUE(right.held);
    EXPECT_TRUE(gas.held);
    // A second finger on the same button keeps it held until both are gone.
    ui.pointerDown(12, 250, down(90));
    ui.pointerUp(10, 260, down(100));
    EXPECT_TRUE(right.held);
    ui.pointerUp(12, 250, down(90));
    EXPECT_FALSE(right.held);
    EXPECT_TRUE(gas.held);
    ui.releaseAll();
    EXPECT_FALSE(gas.held);
    EXPECT_EQ(ui.pointersDown(), 0);
}

TEST_F(UiSystemTest, HoldsEndWhenTheButtonDisappearsOrIsDestroyed) {
    HeadlessHost host(engine);
    Button& gas = button(engine, cv, "Gas", {1180, 100}, {140, 140});
    Button& brake = button(engine, cv, "Brake", {1000, 100}, {140, 140});
    bool gasHeld = false;
    gas.onHold = [&](bool h) { gasHeld = h; };
    ui.pointerDown(1, 1180, down(100));
    ui.pointerDown(2, 1000, down(100));
    host.frame();
    EXPECT_TRUE(gasHeld);
    gas.object().setActive(false);  // the pause screen hides the driving controls
    brake.object().destroy();
    host.frame();
    host.frame();
    EXPECT_FALSE(gasHeld);
    EXPECT_FALSE(gas.held);
    gas.object().setActive(true);
    host.frame();
    EXPECT_FALSE(gas.held);  // coming back does not press it again by itself
    ui.pointerUp(1, 1180, down(100));
    ui.pointerUp(2, 1000, down(100));
}

TEST_F(UiSystemTest, AFailingClickActionIsContainedAndLaterClicksStillWork) {
    int calls = 0;
    Button& b = button(engine, cv, "Quit", {100, 100}, {80, 80});
    b.onClick = [&] {
        ++calls;
        require(static_cast<SceneObject*>(nullptr), "ENVIRONMENT");
    };
    for (int i = 0; i < 2; ++i) {
        ui.pointerDown(1, 100, down(100));
        EXPECT_NO_THROW(ui.pointerUp(1, 100, down(100)));
    }
    EXPECT_EQ(calls, 2);
}

TEST_F(UiSystemTest, ArrowNavigationMovesFocusOnTheTopmostCanvasAndEnterPresses) {
    int play = 0, options = 0, quit = 0, behind = 0;
    button(engine, cv, "Behind", {640, 600}, {100, 60}, &behind);
    SceneObject& menu = canvas(engine, "Menu", 3);
    Button& bPlay = button(engine, menu, "Play", {640, 460}, {300, 80}, &play);
    Button& bOptions = button(engine, menu, "Options", {640, 360}, {300, 80}, &options);
    Button& bQuit = button(engine, menu, "Quit", {900, 360}, {200, 80}, &quit);
    Button& bInert = button(engine, menu, "Inert", {640, 260}, {300, 80});
    bInert.interactable = false;

    ui.navigate(0, -1);  // first press focuses the top-left button
    EXPECT_EQ(ui.focusedButton(), &bPlay);
    EXPECT_TRUE(bPlay.focused);
    ui.navigate(0, -1);
    EXPECT_EQ(ui.focusedButton(), &bOptions);
    EXPECT_FALSE(bPlay.focused);
    ui.navigate(0, -1);  // nothing usable below: stays
    EXPECT_EQ(ui.focusedButton(), &bOptions);
    ui.navigate(1, 0);
    EXPECT_EQ(ui.focusedButton(), &bQuit);
    ui.navigate(0, 1);  // up from Quit: Play is the only candidate above
    EXPECT_EQ(ui.focusedButton(), &bPlay);

    ui.submitDown();
    EXPECT_TRUE(bPlay.held);
    EXPECT_EQ(play, 0);
    ui.submitUp();
    EXPECT_EQ(play, 1);
    EXPECT_EQ(behind, 0);

    // When the menu goes away, the focus falls back to the canvas underneath.
    menu.setActive(false);
    ui.beginFrame(engine);
    EXPECT_EQ(ui.focusedButton(), nullptr);
    ui.navigate(1, 0);
    EXPECT_EQ(ui.focusedButton()->object().name(), "Behind");
    // A pointer press takes over and drops the highlight.
    ui.pointerDown(1, 5, 5);
    EXPECT_EQ(ui.focusedButton(), nullptr);
    ui.pointerUp(1, 5, 5);
}

TEST_F(UiSystemTest, AShowingModalCanvasMakesEverythingBelowItInert) {
    int below = 0, onTop = 0;
    Button& gas = button(engine, cv, "Gas", {1100, 100}, {150, 150}, &below);
    ui.pointerDown(1, 1100, down(100));
    ASSERT_TRUE(gas.held);

    // A pop-up on a higher canvas: a full-screen shade with one button on it.
    SceneObject& popup = canvas(engine, "Popup", 10);
    popup.getComponent<Canvas>()->modal = true;
    Button& close = button(engine, popup, "Close", {640, 360}, {100, 100}, &onTop);
    ui.beginFrame(engine);
    EXPECT_FALSE(gas.held) << "a held control lets go when a modal canvas opens over it";
    ui.pointerUp(1, 1100, down(100));
    EXPECT_EQ(below, 0);
    // Pointers outside the pop-up's own button still reach nothing below...
    ui.pointerDown(2, 1100, down(100));
    ui.pointerUp(2, 1100, down(100));
    EXPECT_EQ(below, 0);
    // ...and the keyboard only finds the pop-up's button.
    ui.navigate(1, 0);
    EXPECT_EQ(ui.focusedButton(), &close);
    ui.navigate(1, 0);
    EXPECT_EQ(ui.focusedButton(), &close);

    // Nested in the same canvas and faded out, a modal cover blocks nothing; faded in it does.
    popup.setActive(false);
    SceneObject& cover = rect(engine, cv, "Cover", {0, 0}, {0, 0}, {0, 0}, {1280, 720});
    cover.addComponent<Canvas>().modal = true;
    auto& fade = cover.addComponent<CanvasGroup>();
    fade.alpha = 0;
    fade.blocksInput = false;
    ui.pointerDown(3, 1100, down(100));
    ui.pointerUp(3, 1100, down(100));
    EXPECT_EQ(below, 1);
    fade.alpha = 1;
    ui.pointerDown(3, 1100, down(100));
    ui.pointerUp(3, 1100, down(100));
    EXPECT_EQ(below, 1);
    EXPECT_EQ(onTop, 0);
}

TEST_F(UiSystemTest, KeyboardSkipsNonNavigableButtonsAndTheNextPanelTakesItsPreferredFocus) {
    int steer = 0;
    Button& left = button(engine, cv, "SteerLeft", {100, 100}, {150, 150}, &steer);
    left.navigable = false;
    SceneObject& panelA = rect(engine, cv, "PanelA", {0, 0}, {0, 0}, {0, 0}, {1280, 720});
    Button& a1 = button(engine, panelA, "A1", {640, 500}, {300, 80});
    Button& a2 = button(engine, panelA, "A2", {640, 400}, {300, 80});
    a2.preferredFocus = true;
    SceneObject& panelB = rect(engine, cv, "PanelB", {0, 0}, {0, 0}, {0, 0}, {1280, 720});
    Button& b1 = button(engine, panelB, "B1", {640, 500}, {300, 80});
    Button& b2 = button(engine, panelB, "B2", {640, 400}, {300, 80});
    b2.preferredFocus = true;
    panelB.setActive(false);

    ui.navigate(0, -1);  // the first press lands on the preferred button, not the top-left one
    EXPECT_EQ(ui.focusedButton(), &a2);
    ui.navigate(0, 1);
    EXPECT_EQ(ui.focusedButton()->object().name(), "A1");
    ui.navigate(-1, 0);  // toward the steering control: not a candidate
    EXPECT_EQ(ui.focusedButton(), &a1);

    // The focused panel closes and the next opens: in keyboard mode its preferred button
    // takes the focus by itself.
    panelA.setActive(false);
    panelB.setActive(true);
    ui.beginFrame(engine);
    EXPECT_EQ(ui.focusedButton(), &b2);
    // After a pointer press nothing is focused again until a key is used.
    ui.pointerDown(1, 5, 5);
    ui.pointerUp(1, 5, 5);
    panelB.setActive(false);
    panelA.setActive(true);
    ui.beginFrame(engine);
    EXPECT_EQ(ui.focusedButton(), nullptr);
    (void)b1;
    EXPECT_EQ(steer, 0);
}
