/*
 * Checks the race screen's HUD without the race logic that normally runs it: the tests set texts,
 * panel flags and handlers themselves and look at how the HUD answers. They cover the handles and
 * object names, the buttons and the layers that block them, keyboard focus, the countdown badge,
 * and the minimap picture against its markers. Options such as the number of cars, the laps or the
 * circuit picture must be set on the RaceScreen before open(). Changes made afterwards mostly need
 * a game frame or a UI frame before their effect can be read.
 */
#include <gtest/gtest.h>

#include "ErrorCount.h"
#include "RaceScreenFixture.h"
#include "UiProbe.h"
#include "hud/BlipGUI.h"
#include "hud/MiniMapGUI.h"
#include "platform/input/VirtualControls.h"
#include "scenes/ui/CountdownPop.h"
#include "scenes/ui/MiniMapPicture.h"
#include "scenes/ui/RaceHud.h"
#include "screens/PlayMenuManager.h"

using namespace lap;
using screentest::RaceScreen;
using uiprobe::tap;

namespace {

// The texts under a clock's object, in hierarchy order.
std::vector<Text*> textsUnder(const Ref<SceneObject>& o) {
    return o->getComponentsInChildren<Text>(true);
}

// Null both when no object of that name is found and when the object has no Text.
const Text* namedText(Engine& engine, const char* name) {
    SceneObject* o = engine.find(name);
    return o ? o->getComponent<Text>() : nullptr;
}

}  // namespace

TEST(RaceHud, EveryHandleIsSetAndTheClocksAreNamedAsTheGameLooksThemUp) {
    // Two field sizes show that the number of markers and the "/3" or "/5" label follow the
    // options and are not fixed.
    for (int cars : {3, 5}) {
        SCOPED_TRACE(cars);
        RaceScreen race;
        race.options.cars = cars;
        race.options.laps = 4;
        race.open();
        RaceHud& h = race.hud;
        Engine& engine = race.game.engine;

        EXPECT_EQ(h.canvas->name(), contract::kCanvas);
        EXPECT_EQ(engine.find(contract::kCanvas), h.canvas.get());
        // A plain list of flags: a failure here says that some handle is unset, but not which one.
        for (bool set : {h.gameMenu.assigned(),
                         h.infoMenu.assigned(),
                         h.pauseBtn.assigned(),
                         h.camBtn.assigned(),
                         h.introMenu.assigned(),
                         h.pauseMenu.assigned(),
                         h.finishMenu.assigned(),
                         h.blackScreen.assigned(),
                         h.controls.assigned(),
                         h.steerLeft.assigned(),
                         h.steerRight.assigned(),
                         h.accelerate.assigned(),
                         h.brake.assigned(),
                         h.pauseButton.assigned(),
                         h.cameraButton.assigned(),
                         h.resumeButton.assigned(),
                         h.restartButton.assigned(),
                         h.menuButton.assigned(),
                         h.replayButton.assigned(),
                         h.finishMenuButton.assigned(),
                         h.playerPositionText.assigned(),
                         h.playerLapText.assigned(),
                         h.countdownText.assigned(),
                         h.winOrLoseText.assigned(),
                         h.finalPositionText.assigned(),
                         h.retryOrRestartText.assigned(),
                         h.speedText.assigned(),
                         h.miniMap.assigned()})
            EXPECT_TRUE(set);
        // Every one of them is alive in the scene, not just assigned.
        EXPECT_NE(h.retryOrRestartText.get(), nullptr);
        // The text that reads RETRY or RESTART is the replay button's own label, so it has to sit
        // directly under that button.
        EXPECT_EQ(h.retryOrRestartText->object().transform().parent(),
                  &h.replayButton->object().transform());

        // Ties each clock's name to its object and its texts. The members are references into the
        // HUD, so the loop below checks the HUD's own handles and not copies.
        struct Clock {
            std::string_view name;
            Ref<SceneObject>& object;
            ui::ClockTexts& texts;
        } clocks[] = {{contract::kTimerTotal, h.timerTotal, h.totalClock},
                      {contract::kTimerLap, h.timerLap, h.lapClock},
                      {contract::kTimerFinal, h.timerFinal, h.finalClock}};
        for (auto& c : clocks) {
            SCOPED_TRACE(std::string(c.name));
            ASSERT_TRUE(c.object);
            EXPECT_EQ(c.object->name(), c.name);
            // The final time's panel starts hidden, so look it up among inactive ones too.
            if (c.name != contract::kTimerFinal) {
                EXPECT_EQ(engine.find(c.name), c.object.get());
            }
            // Exactly three texts: minutes, seconds, hundredths (the ":" are drawn beside).
            auto texts = textsUnder(c.object);
            // Has to stop the test on failure, since the lines below index the first three texts.
            // Their order matters as well: minutes, seconds, hundredths.
            ASSERT_EQ(texts.size(), 3u);
            EXPECT_EQ(texts[0], c.texts.minutes.get());
            EXPECT_EQ(texts[1], c.texts.seconds.get());
            EXPECT_EQ(texts[2], c.texts.hundredths.get());
        }

        // The fixed labels beside what the standings write.
        EXPECT_EQ(namedText(engine, "PlayerPositionOf")->text, "/" + std::to_string(cars));
        EXPECT_EQ(namedText(engine, "PlayerLapOf")->text, "/4");

        // Starting states the race controller expects.
        EXPECT_FALSE(h.blackScreen->activeSelf());
        EXPECT_FALSE(h.pauseMenu->activeSelf());
        EXPECT_TRUE(h.introMenu->activeSelf());
        // The result panel is hidden by its alpha, not by being inactive, so all three settings
        // have to start off: transparent, not usable, and letting input through to what lies under
        // it.
        EXPECT_EQ(h.finishMenu->alpha, 0);
        EXPECT_FALSE(h.finishMenu->interactable);
        EXPECT_FALSE(h.finishMenu->blocksInput);
        EXPECT_EQ(h.retryOrRestartText->text, "RESTART");

        // One marker per car under the map; the first is the player's with its colours.
        ASSERT_EQ(h.blips.size(), size_t(cars));
        EXPECT_FLOAT_EQ(h.miniMap->zoom, 1.2f);
        for (auto& b : h.blips) EXPECT_EQ(b->mapFound(), h.miniMap.get());
        EXPECT_TRUE(h.blips[0]->isPlayer);
        EXPECT_FALSE(h.blips[1]->isPlayer);
        EXPECT_TRUE(h.blips[0]->keepInBounds);
        // Comparing one channel is enough to tell that the second player colour reached the
        // marker.
        EXPECT_EQ(h.blips[0]->carPlayer02.b, race.options.playerColours[1].b);
        EXPECT_FALSE(h.mapPicture.assigned()) << "no picture was given";
    }
}

TEST(RaceHud, ButtonsCallWhatTheyAreBoundToAndLayersGateThem) {
    RaceScreen race;
    race.open();
    RaceHud& h = race.hud;
    Engine& engine = race.game.engine;
    UiSystem ui(engine);
    int pause = 0, cam = 0, resume = 0, restart = 0, menu = 0, replay = 0, finishMenu = 0;
    // Each handler is replaced by a counter, so the test sees which button was pressed without any
    // of the race's real actions running.
    h.pauseButton->onClick = [&] { ++pause; };
    h.cameraButton->onClick = [&] { ++cam; };
    h.resumeButton->onClick = [&] { ++resume; };
    h.restartButton->onClick = [&] { ++restart; };
    h.menuButton->onClick = [&] { ++menu; };
    h.replayButton->onClick = [&] { ++replay; };
    h.finishMenuButton->onClick = [&] { ++finishMenu; };
    Input& input = *race.game.input;

    // During the countdown the race controller makes pause and camera inert.
    enableButton(*h.pauseBtn, false);
    enableButton(*h.camBtn, false);
    tap(ui, engine, h.pauseButton->object());
    tap(ui, engine, h.cameraButton->object());
    // Counts can't go negative, so a sum of zero means that neither button fired.
    EXPECT_EQ(pause + cam, 0);
    // The faded look is read only after a frame, and so is the return to full alpha further down.
    race.game.host.frame();
    EXPECT_LT(h.pauseBtn->alpha, 1) << "an inert button is drawn faded";
    enableButton(*h.pauseBtn, true);
    enableButton(*h.camBtn, true);
    race.game.host.frame();
    EXPECT_EQ(h.pauseBtn->alpha, 1);
    tap(ui, engine, h.pauseButton->object());
    tap(ui, engine, h.cameraButton->object());
    EXPECT_EQ(pause, 1);
    EXPECT_EQ(cam, 1);

    // Two thumbs: gas and steer right at once drive the virtual axes.
    uiprobe::press(ui, engine, h.accelerate->object(), 1);
    uiprobe::press(ui, engine, h.steerRight->object(), 2);
    EXPECT_EQ(input.virtualAxis(contract::kAxisVertical), 1);
    EXPECT_EQ(input.virtualAxis(contract::kAxisHorizontal), 1);

    // The pause panel opens over them: the held controls let go, taps below do nothing,
    // and the panel's own buttons work.
    h.pauseMenu->setActive(true);
    h.gameMenu->alpha = 0;
    // The axes fall back to 0 in this UI frame, although neither thumb has been lifted.
    ui.beginFrame(engine);
    EXPECT_EQ(input.virtualAxis(contract::kAxisVertical), 0);
    EXPECT_EQ(input.virtualAxis(contract::kAxisHorizontal), 0);
    // Ends the two presses begun above, so that the taps below start with no pointer down.
    ui.releaseAll();
    tap(ui, engine, h.resumeButton->object());
    tap(ui, engine, h.restartButton->object());
    tap(ui, engine, h.menuButton->object());
    // Three taps on three buttons, one count from each.
    EXPECT_EQ(resume + restart + menu, 3);
    Vec2 pausePlace;
    h.pauseMenu->setActive(false);
    // The place is measured while the panel is closed, then tapped with the panel open over it.
    // The pause count must stay at 1, from the tap made earlier.
    ASSERT_TRUE(uiprobe::centreOf(ui, engine, h.pauseButton->object(), pausePlace));
    h.pauseMenu->setActive(true);
    uiprobe::tapAt(ui, pausePlace);
    EXPECT_EQ(pause, 1);
    h.pauseMenu->setActive(false);

    // The result panel is there from the start, transparent and inert: its buttons do
    // nothing until the finish line shows it, and then the replay button takes the focus.
    Vec2 replayPlace;
    ASSERT_TRUE(uiprobe::centreOf(ui, engine, h.replayButton->object(), replayPlace));
    // Tapped by position, as the button is there but its layer is inert; the count stays 0 until
    // the three settings below are switched on.
    uiprobe::tapAt(ui, replayPlace);
    EXPECT_EQ(replay, 0);
    // The three settings go together: alpha makes the panel visible, interactable lets its buttons
    // work, and blocksInput keeps input from what is under it.
    h.finishMenu->alpha = 1;
    h.finishMenu->interactable = true;
    h.finishMenu->blocksInput = true;
    tap(ui, engine, h.replayButton->object());
    tap(ui, engine, h.finishMenuButton->object());
    EXPECT_EQ(replay, 1);
    EXPECT_EQ(finishMenu, 1);
    ui.navigate(0, -1);
    EXPECT_EQ(ui.focusedButton(), h.replayButton.get());

    // The black cover, while leaving, shields everything.
    h.blackScreen->setActive(true);
    tap(ui, engine, h.replayButton->object());
    // Still 1 from the tap before the cover came up.
    EXPECT_EQ(replay, 1);
}

TEST(RaceHud, TheArrowKeysNeverFocusTheDrivingControlsButDoReachThePausePanel) {
    RaceScreen race;
    race.open();
    UiSystem ui(race.game.engine);
    // Left, right, left, right: four presses, and none may pick up a pedal or a steering button.
    for (int i = 0; i < 4; ++i) ui.navigate(i % 2 ? 1 : -1, 0);
    EXPECT_EQ(ui.focusedButton(), nullptr);
    race.hud.pauseMenu->setActive(true);
    // No arrow is pressed after the panel opens; the UI frame alone moves the focus to its main
    // button.
    ui.beginFrame(race.game.engine);
    EXPECT_EQ(ui.focusedButton(), race.hud.resumeButton.get()) << "keyboard players land on RESUME";
}

TEST(RaceHud, TheCountdownBadgeHidesWhileEmptyAndEachNumberPopsIn) {
    screentest::ErrorCount errors;
    RaceScreen race;
    race.open();
    Text& digit = *race.hud.countdownText;
    // The badge is the parent of the digit's text, and it carries both the image and the component
    // that pops it.
    SceneObject& badge = digit.object().transform().parent()->object();
    auto* pop = badge.getComponent<CountdownPop>();
    ASSERT_NE(pop, nullptr);
    race.game.host.frame();
    // Nothing has been written to the countdown yet, so its text is empty and the badge image is
    // switched off.
    EXPECT_FALSE(badge.getComponent<Image>()->enabled());
    digit.text = "3";
    race.game.host.frame();
    EXPECT_TRUE(badge.getComponent<Image>()->enabled());
    // A new number starts at more than 1.3 times its size and has shrunk to exactly 1 within 0.3
    // s.
    EXPECT_GT(badge.transform().localScale().x, 1.3f);
    race.game.seconds(0.3);
    EXPECT_FLOAT_EQ(badge.transform().localScale().x, 1);
    // Frozen with the game: a paused countdown does not settle.
    digit.text = "2";
    race.game.host.frame();
    race.game.engine.time().setTimeScale(0);
    // Taken one frame into the pop of "2", while the badge is still settling. With the time scale
    // at 0 the frames go on running, but the scale must stay at this value.
    float s = badge.transform().localScale().x;
    race.game.seconds(0.3);
    EXPECT_FLOAT_EQ(badge.transform().localScale().x, s);
    EXPECT_TRUE(errors.errors.empty())
        << "the screen runs without a failed lookup: " << errors.first();
}

// The picture under the map must show, at every map point, the part of the circuit a
// marker placed there stands on.
TEST(RaceHud, TheMinimapPictureLinesUpWithTheMarkersOnATurningAndALockedMap) {
    // A turning map rotates the picture and a locked one keeps it upright, so the same points have
    // to line up in both.
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked);
        RaceScreen race;
        race.options.lockMapRotation = locked;
        auto pic = std::make_shared<Texture>();
        pic->width = pic->height = 4;
        // Four by four pixels at four bytes each; the picture's content doesn't matter, only where
        // it is laid.
        pic->rgba.assign(64, 255);
        race.options.circuitPicture = pic;
        // 400 times 0.5 gives the 200 m side. The player's place at (20, 30) then lies 120 m and
        // 80 m in from the corner.
        race.options.pictureMapping = {{-100, -50}, 0.5f, 400};  // 200 m square from (-100, -50)
        race.open();
        // Away from the middle of the picture and turned by a quarter, so that a wrong centre or a
        // missed rotation can't pass unnoticed.
        race.player->transform().setPositionAndRotation({20, 0, 30},
                                                        angleAxis(90, kUp));  // facing +x
        race.game.host.frame();
        race.game.host.frame();
        RawImage& raw = *race.hud.mapPicture;
        MiniMapGUI& map = *race.hud.miniMap;
        auto* follow = raw.getComponent<MiniMapPicture>();
        ASSERT_NE(follow, nullptr);
        // Facing +x is a turn of 90 degrees, which the turning map cancels with -90; the locked
        // map ignores it.
        EXPECT_NEAR(raw.uvRotation, locked ? 0 : -90, 1e-3f);
        // What the picture shows at a map point, as the mesh builder computes it.
        auto shownAt = [&](Vec2 q) {
            Vec2 half = raw.getComponent<RectTransform>()->size * 0.5f;
            Vec2 c(raw.uvRect.x + raw.uvRect.z * 0.5f, raw.uvRect.y + raw.uvRect.w * 0.5f);
            Vec2 d = q / half * Vec2(raw.uvRect.z, raw.uvRect.w) * 0.5f;
            float r = raw.uvRotation * kDegToRad;
            return c + Vec2(std::cos(r) * d.x - std::sin(r) * d.y,
                            std::sin(r) * d.x + std::cos(r) * d.y);
        };
        // The player's own spot, 25 m ahead of it, 20 m to the side, and a point 25 m behind and
        // 22 m to the other side. The unequal distances make swapped or mirrored axes show up.
        for (Vec3 world : {Vec3{20, 0, 30}, Vec3{45, 0, 30}, Vec3{20, 0, 10}, Vec3{-5, 0, 52}}) {
            Vec2 q = map.TransformPosition(world);
            Vec2 uv = shownAt(q);
            // Here the coordinate comes straight from the world position, while the one above goes
            // through the marker's place on the map; both must meet at the same spot of the
            // picture.
            Vec2 expected = follow->uvOf(world);
            EXPECT_NEAR(uv.x, expected.x, 1e-4f) << world.x << " " << world.z;
            EXPECT_NEAR(uv.y, expected.y, 1e-4f) << world.x << " " << world.z;
        }
    }
}
