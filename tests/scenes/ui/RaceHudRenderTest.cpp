#include <gtest/gtest.h>

#include <cstdlib>

#include "RaceScreenFixture.h"
#include "ScreenShots.h"
#include "platform/ui/UiSystem.h"

using namespace lap;
using screentest::RaceScreen;

namespace {

bool writingPictures() {
    return std::getenv("LAPLINE_SCREENS_DIR") != nullptr;
}

// A race a minute in: second place of three on lap 2, the clocks running.
void midRace(RaceHud& hud) {
    hud.playerPositionText->text = "2";
    hud.playerLapText->text = "2";
    hud.speedText->text = "187";
    hud.totalClock.minutes->text = "01";
    hud.totalClock.seconds->text = "05";
    hud.totalClock.hundredths->text = "25";
    hud.lapClock.minutes->text = "00";
    hud.lapClock.seconds->text = "31";
    hud.lapClock.hundredths->text = "82";
}

}  // namespace

TEST(RaceHudRender, RaceScreenCountdownPauseAndResultPanels) {
    REQUIRE_SCREEN_GL();
    RaceScreen race;
    race.backdrop = true;
    if (writingPictures()) race.useCircuit(contract::kCircuit02);
    race.open();
    RaceHud& hud = race.hud;
    midRace(hud);
    hud.introMenu->setActive(false);
    race.game.host.frame();

    auto shot = screenshot::take(race.game.engine, "race-hud");
    // The clock panel's glass darkens the sky at the top centre; the gas pedal is green.
    screenshot::Px clock = shot.at(640, 690);
    EXPECT_LT(clock.b, 120);
    screenshot::Px gas = shot.at(1180, 100);
    EXPECT_GT(gas.g, gas.r);
    screenshot::take(race.game.engine, "race-hud-wide", 1600, 720);  // 20:9, a phone held sideways
    // On a 4:3 window the whole layout shrinks to fit the width: the gas pedal still sits
    // in the corner, whole.
    auto narrow = screenshot::take(race.game.engine, "race-hud-4x3", 1024, 768);
    const unsigned char* px = &narrow.rgba[(size_t(768 - 1 - 40) * 1024 + size_t(1024 - 40)) * 4];
    EXPECT_GT(px[1], px[0]) << "green in the bottom-right corner";

    // The countdown: "2" on the badge over a transparent information layer.
    hud.infoMenu->alpha = 0;
    hud.introMenu->setActive(true);
    hud.countdownText->text = "2";
    race.game.seconds(0.5);
    screenshot::Px badge = screenshot::take(race.game.engine, "race-countdown").at(640 + 70, 400);
    EXPECT_GT(badge.r, 180);
    EXPECT_LT(badge.b, 90);

    hud.introMenu->setActive(false);
    hud.infoMenu->alpha = 1;
    hud.pauseMenu->setActive(true);
    hud.gameMenu->alpha = 0;
    auto paused = screenshot::take(race.game.engine, "race-pause");
    // The shade dims the road; the primary RESUME button is warm.
    screenshot::Px resume = paused.at(640 - 120, 360 + 30);
    EXPECT_GT(resume.r, 200);
    EXPECT_GT(resume.r, resume.b + 80);

    hud.pauseMenu->setActive(false);
    hud.finishMenu->alpha = 1;
    hud.finishMenu->interactable = true;
    hud.finishMenu->blocksInput = true;
    hud.winOrLoseText->text = "YOU  LOSE";
    hud.finalPositionText->text = "2\xC2\xBA  PLACE";
    hud.retryOrRestartText->text = "RETRY";
    hud.finalClock.minutes->text = "03";
    hud.finalClock.seconds->text = "12";
    hud.finalClock.hundredths->text = "48";
    auto result = screenshot::take(race.game.engine, "race-result");
    // The RETRY button sits 70 px above the foot of the 630 px card.
    screenshot::Px replay = result.at(640 - 128 - 90, 360 - 315 + 70);
    EXPECT_GT(replay.r, 200);
}
