// The options panel's settings and the chosen car outlive the game: a second start on the
// same data folder finds them as they were set, and hands them on again.
#include <gtest/gtest.h>

#include "../support/GameRuns.h"
#include "../support/TempDir.h"
#include "platform/audio/AudioSource.h"
#include "platform/input/DeviceInputFeeder.h"
#include "platform/ui/Ui.h"
#include "race/GhostCar.h"
#include "screens/MainMenuManager.h"

using namespace lap;

namespace {

MainMenuManager* menuOf(Engine& engine) {
    MainMenuManager* found = nullptr;
    engine.forEach<MainMenuManager>([&](MainMenuManager& m) { found = &m; });
    return found;
}

// The options panel's settings and the chosen car, as the game state holds them.
struct Kept {
    int music, effects, fullScreen, steering, deadZone, speedSteering, ghost, car;
};

void expectKept(const GameManager& gm, const Kept& k) {
    EXPECT_EQ(gm.musicVolume, k.music);
    EXPECT_EQ(gm.effectsVolume, k.effects);
    EXPECT_EQ(gm.fullScreen, k.fullScreen);
    EXPECT_EQ(gm.steeringSensitivity, k.steering);
    EXPECT_EQ(gm.stickDeadZone, k.deadZone);
    EXPECT_EQ(gm.speedSteering, k.speedSteering);
    EXPECT_EQ(gm.ghostCar, k.ghost);
    EXPECT_EQ(gm.carSelected, k.car);
}

std::string textOf(Engine& engine, std::string_view name) {
    SceneObject* o = engine.find(name);
    Text* t = o ? o->getComponent<Text>() : nullptr;
    return t ? t->text : "(none)";
}

}  // namespace

TEST(SettingsKept, ARestartOnTheSameDataFolderFindsTheSettingsAndTheCarAsTheyWereSet) {
    test::TempDir data;
    {
        test::GameRun game(data.path);
        ASSERT_TRUE(game.engine.loadSceneNow(contract::kMainMenu));
        game.host.frame();
        MainMenuManager* menu = menuOf(game.engine);
        ASSERT_NE(menu, nullptr);
        menu->optionsPanel->setActive(true);
        for (int i = 0; i < 3; ++i) menu->MusicVolumeSwitch();  // 100 wraps to 0, then 10, 20
        menu->EffectsVolumeSwitch();                            // 100 wraps to 0
        menu->FullScreenSwitch();
        menu->SteeringSwitch();
        menu->SteeringSwitch();       // 100 -> 125 -> 150
        menu->DeadZoneSwitch();       // 15 -> 20
        menu->SpeedSteeringSwitch();  // off -> on
        menu->GhostSwitch();          // on -> off
        menu->CarSwitch(true);
        menu->CarSwitch(true);
        EXPECT_EQ(textOf(game.engine, contract::kMusicVolumeText), "20");
        EXPECT_EQ(textOf(game.engine, contract::kEffectsVolumeText), "0");
        EXPECT_EQ(textOf(game.engine, contract::kFullScreenText), "ON");
        EXPECT_EQ(textOf(game.engine, contract::kSteeringText), "150%");
        EXPECT_EQ(textOf(game.engine, contract::kDeadZoneText), "20%");
        EXPECT_EQ(textOf(game.engine, contract::kSpeedSteeringText), "ON");
        EXPECT_EQ(textOf(game.engine, contract::kGhostCarText), "OFF");
        // Handed on at once, not only at the next start.
        auto* devices = game.engine.service<DeviceInputFeeder>();
        ASSERT_NE(devices, nullptr);
        EXPECT_FLOAT_EQ(devices->ramp.rise, 4.5f);
        EXPECT_FLOAT_EQ(devices->sticks.deadZone, 0.20f);
        auto* audio = game.engine.service<AudioSystem>();
        ASSERT_NE(audio, nullptr);
        EXPECT_FLOAT_EQ(audio->musicGain, 0.2f);
        EXPECT_FLOAT_EQ(audio->effectsGain, 0.0f);
        game.quit(1);
    }
    test::GameRun again(data.path);
    const GameManager& gm = *GameManager::GM;
    expectKept(gm, {20, 0, 1, 150, 20, 1, 0, 2});
    EXPECT_EQ(gm.qualityLevel, 1);
    auto* devices = again.engine.service<DeviceInputFeeder>();
    ASSERT_NE(devices, nullptr);
    EXPECT_FLOAT_EQ(devices->ramp.rise, 4.5f);
    EXPECT_FLOAT_EQ(devices->ramp.fall, 4.5f);
    EXPECT_FLOAT_EQ(devices->sticks.deadZone, 0.20f);
    EXPECT_FLOAT_EQ(again.engine.service<AudioSystem>()->musicGain, 0.2f);
    // A race without --car takes the remembered car; --car wins over it.
    EXPECT_EQ(again.race(contract::kCircuit01, -1, 7).at("car"), 2);
    EXPECT_EQ(again.race(contract::kCircuit01, 0, 7).at("car"), 0);
    SceneObject* ghost = again.engine.find("GhostLap");
    ASSERT_NE(ghost, nullptr);
    EXPECT_FALSE(ghost->getComponent<GhostCar>()->show) << "the ghost was switched off";
    EXPECT_EQ(ghost->getComponent<GhostCar>()->ghostObject(), nullptr);
    // F11 in the window switches full screen off again: the next start finds that.
    GameManager::GM->keepFullScreen(false);
    again.quit(1);
    test::GameRun third(data.path);
    EXPECT_EQ(GameManager::GM->fullScreen, 0);
}

TEST(SettingsKept, AFileWithoutTheSettingsOrWithValuesOutOfRangeReadsTheDefaults) {
    test::TempDir data;
    {
        auto s = SqliteStore::open(data.path);
        s->setInt("HasEndedRace01ATime", 2);
        s->setInt("SteeringSensitivity", 999);
        s->setInt("StickDeadZone", -3);
        s->setInt("CarSelected", 7);
        ASSERT_TRUE(s->save());
    }
    test::GameRun game(data.path);
    const GameManager& gm = *GameManager::GM;
    EXPECT_EQ(gm.hasEndedRace01ATime, 2);
    expectKept(gm, {100, 100, 0, 100, 15, 0, 1, 0});
    // The defaults are the input layer's own tuning, to the bit.
    auto* devices = game.engine.service<DeviceInputFeeder>();
    ASSERT_NE(devices, nullptr);
    EXPECT_EQ(devices->ramp.rise, AxisRamp{}.rise);
    EXPECT_EQ(devices->ramp.fall, AxisRamp{}.fall);
    EXPECT_EQ(devices->sticks.deadZone, StickTuning{}.deadZone);
}
