/*
 * Walks the opened main menu through its panels by calling the buttons' handlers directly, and
 * takes a named screenshot at each stop. Single pixels of the main, keyboard, car and circuit
 * shots are checked, while the 4:3, options and controls shots are only taken. It is one long
 * test, so each stop starts from the panel the one before left open.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "MenuScreenFixture.h"
#include "ScreenShots.h"
#include "platform/ads/DesktopAdsOverlay.h"
#include "platform/ui/UiSystem.h"
#include "scenes/circuit/CircuitGeometry.h"

using namespace lap;
using screentest::MenuScreen;

namespace {

// True as soon as the variable exists, even with an empty value.
bool writingPictures() {
    return std::getenv("LAPLINE_SCREENS_DIR") != nullptr;
}

}  // namespace

TEST(MainMenuRender, EveryPanelOverTheShowroom) {
    REQUIRE_SCREEN_GL();
    MenuScreen screen;
    screen.backdrop = true;
    if (writingPictures()) {
        for (int i = 0; i < 2; ++i)
            screen.assets.circuitPicture[i] =
                generateCircuitGeometry(loadCircuit(contract::kCircuit01 + i)).map.picture;
    } else {
        auto pic = std::make_shared<Texture>();
        pic->width = pic->height = 2;
        // Two by two pixels at four bytes each make the 16 bytes; both circuits share this one
        // texture.
        pic->rgba.assign(16, 200);
        screen.assets.circuitPicture[0] = screen.assets.circuitPicture[1] = pic;
    }
    // The house banner of the desktop SDK, as the menu asks for it with ads on.
    screen.game.showAds = 1;
    // The 0.2 s load delay has to run out before the banner is asserted; settle() and the 0.3 s
    // after it give 1.4 s.
    auto ads = installDesktopAds(screen.game.engine, {.loadDelaySeconds = 0.2});
    DesktopAdsOverlay overlay(screen.game.engine, *ads);
    screen.open();
    screen.settle();
    screen.game.seconds(0.3);
    Engine& engine = screen.game.engine;
    MainMenuScene& m = screen.menu;

    auto main = screenshot::take(engine, "menu-main");
    ASSERT_TRUE(overlay.banner()->activeSelf());
    screenshot::Px play = main.at(280 - 150, 380);
    EXPECT_GT(play.r, 200);  // the PLAY button's warm gradient
    screenshot::Px bannerIcon = main.at(640 - 160 + 25, 25);
    EXPECT_GT(bannerIcon.r, 200);

    screenshot::take(engine, "menu-main-4x3", 1024, 768);

    // With the keyboard, the highlight goes round OPTIONS after one press down from PLAY.
    UiSystem ui(engine);
    // The first press only puts the focus on PLAY, the second moves it down to OPTIONS.
    ui.navigate(0, -1);
    ui.navigate(0, -1);
    ASSERT_EQ(ui.focusedButton(), m.options.get());
    auto focused = screenshot::take(engine, "menu-main-keyboard");
    screenshot::Px ring = focused.at(280 - 190 - 6, 360 - 80);
    EXPECT_GT(ring.r, 180);
    EXPECT_GT(ring.g, 120);
    // Without this the highlight could show in the later pictures.
    ui.clearFocus();

    m.play->onClick();
    screen.game.host.frame();
    auto car = screenshot::take(engine, "menu-car");
    screenshot::Px next = car.at(1280 - 180 - 100, 78);
    EXPECT_GT(next.r, 200);

    m.carContinue->onClick();
    // The painted car belongs to the main and car panels, so the backdrop is repainted without it
    // from here on.
    screen.showCar(false);
    screen.game.gm().circuitSelected = contract::kCircuit02;
    screen.game.host.frame();
    auto circuit = screenshot::take(engine, "menu-circuit");
    screenshot::Px start = circuit.at(1280 - 220 - 140, 92);
    EXPECT_GT(start.r, 200);

    // Back out one step at a time, circuit to car to main, before the options open.
    m.circuitBack->onClick();
    m.carBack->onClick();
    m.options->onClick();
    screen.game.host.frame();
    screenshot::take(engine, "menu-options");
    m.optionsBack->onClick();
    // Leaving the options asks for an interstitial (ads are on): it covers the menu until
    // the player closes it.
    screen.game.seconds(1.1);
    EXPECT_TRUE(overlay.interstitial()->activeSelf());
    ads->closeInterstitial();
    m.controls->onClick();
    screen.game.host.frame();
    screenshot::take(engine, "menu-controls");
}
