#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../support/TempDir.h"
#include "app/FlowScript.h"
#include "app/GameApp.h"
#include "app/Options.h"
#include "platform/core/Engine.h"
#include "platform/core/HeadlessHost.h"
#include "platform/core/Log.h"
#include "platform/input/DeviceInputFeeder.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Ui.h"
#include "race/ClockText.h"
#include "race/GhostLap.h"
#include "screens/PlayMenuManager.h"
#include "state/GameManager.h"
#include "state/SceneContract.h"

using namespace lap;
namespace fs = std::filesystem;
using lap::test::TempDir;

namespace {
std::string textOf(Engine& engine, const std::string& name) {
    SceneObject* o = engine.find(name);
    return o && o->getComponent<Text>() ? o->getComponent<Text>()->text : std::string("(none)");
}

struct GameRun {
    Engine engine;
    GameServices services;
    HeadlessHost host{engine};
    explicit GameRun(const fs::path& data) {
        GameManager::GM.reset();
        Options o;
        o.headless = true;
        o.dataDir = data;
        o.config = "/nonexistent";
        services = installGameServices(engine, o);
        engine.loadSceneNow(0);
    }
    FlowResult play(const std::string& text) {
        FlowScript script;
        std::string error;
        EXPECT_TRUE(FlowScript::parse(text, script, error)) << error;
        return runFlow(engine, host, *services.devices, script, services.dataDir, 1);
    }
};
}  // namespace

TEST(Flow, ScriptErrorsNameTheirLine) {
    FlowScript s;
    std::string error;
    EXPECT_FALSE(FlowScript::parse("wait 1\njump PlayButton\n", s, error));
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    EXPECT_FALSE(FlowScript::parse("until scene\n", s, error));
    EXPECT_NE(error.find("line 1"), std::string::npos) << error;
    EXPECT_FALSE(FlowScript::parse("wait soon\n", s, error));
}

TEST(Flow, AButtonUnderACoverCannotBePressed) {
    log::setLevel(log::Level::Error);
    TempDir data;
    GameRun run(data.path);
    // The start screen's black cover is still up in the first frames.
    FlowResult r = run.play("press StartButton\n");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.failure.find("cannot be pressed"), std::string::npos) << r.failure;
    log::setLevel(log::Level::Info);
}

// The whole game as a player goes through it: start screen, main menu, the third car and
// the second circuit chosen with the menu's own controls, the loading scene, the race,
// the result, back to the menu; then a new run of the game finds the records.
TEST(Flow, FromTheStartScreenThroughARaceAndBackWithTheRecordsKept) {
    log::setLevel(log::Level::Error);
    TempDir data;
    {
        GameRun run(data.path);
        FlowResult r = run.play(R"(
            until visible StartButton 10
            wait 1.2
            press StartButton
            until scene MainMenu 10
            wait 1.2
            press PlayButton
            press CarNext
            press CarNext
            press CarContinue
            press CircuitNext
            press StartButton
            until scene Loading 5
            until scene Race_02 20
            autopilot 0.9
            until finish 900
            wait 1
        )");
        ASSERT_TRUE(r.ok) << r.failure;
        {
            // A race entered through the menus keeps its best lap as a ghost too, and the
            // result panel lists the laps with the new best marked.
            auto stored = SqliteStore::open(data.path);
            ghost::Recording kept;
            std::string bytes = test::readFile(data.path / "ghost-02.bin");
            std::string why;
            ASSERT_TRUE(ghost::decode(bytes, kept, why)) << why;
            EXPECT_FLOAT_EQ(kept.lapTime, stored->getFloat("Race02LastLapTime"));
            const std::string best =
                clockField(stored->getInt("RecordMinutesNumber_Race02BestLap")) + ":" +
                clockField(stored->getInt("RecordSecondsNumber_Race02BestLap")) + ":" +
                clockField(stored->getInt("RecordMillisecondsNumber_Race02BestLap"));
            int marked = 0;
            for (int lap = 1; lap <= 3; ++lap) {
                const std::string n = "YourLap" + std::to_string(lap);
                std::string time = textOf(run.engine, n + "Time");
                EXPECT_NE(time, "--:--:--") << n;
                EXPECT_GE(time, best) << n << ": no lap is faster than the best";
                if (textOf(run.engine, n + "Mark") == "NEW BEST") {
                    ++marked;
                    EXPECT_EQ(time, best);
                }
            }
            EXPECT_EQ(marked, 1) << "the first race on a circuit sets its best lap";
        }
        r = run.play(R"(
            press FinishMenuButton
            until scene MainMenu 10
            wait 0.1
            expect record HasEndedRace02ATime 1
            expect record HasEndedRace01ATime 0
        )");
        ASSERT_TRUE(r.ok) << r.failure;
        ASSERT_TRUE(GameManager::GM);
        EXPECT_EQ(GameManager::GM->carSelected, 2);
        EXPECT_EQ(GameManager::GM->circuitSelected, 2)
            << "the menu starts at the first circuit again";
        EXPECT_GT(GameManager::GM->race02LastTimeTotal, 120.0f);
        // The last lap's counter is written to the store but saved with the next save (a
        // best lap, a finish, or the orderly end of the game), as the finish line does.
        EXPECT_EQ(GameManager::GM->hasEndedALapRace02ATime, 3);

        // The circuit panel shows the second circuit's stored records.
        r = run.play(
            "wait 1.2\npress PlayButton\npress CarContinue\npress CircuitNext\nwait 0.2\n");
        ASSERT_TRUE(r.ok) << r.failure;
        auto stored = SqliteStore::open(data.path);
        auto shown = [&](const char* name) {
            SceneObject* o = run.engine.find(name);
            return o && o->getComponent<Text>() ? o->getComponent<Text>()->text
                                                : std::string("(none)");
        };
        EXPECT_EQ(shown("BestLapMinutes"),
                  clockField(stored->getInt("RecordMinutesNumber_Race02BestLap")));
        EXPECT_EQ(shown("BestLapSeconds"),
                  clockField(stored->getInt("RecordSecondsNumber_Race02BestLap")));
        EXPECT_EQ(shown("BestLapHundredths"),
                  clockField(stored->getInt("RecordMillisecondsNumber_Race02BestLap")));
        EXPECT_EQ(shown("BestTimeMinutes"),
                  clockField(stored->getInt("RecordMinutesNumber_Race02")));
        EXPECT_EQ(shown("BestTimeSeconds"),
                  clockField(stored->getInt("RecordSecondsNumber_Race02")));
        EXPECT_EQ(shown("BestTimeHundredths"),
                  clockField(stored->getInt("RecordMillisecondsNumber_Race02")));
        EXPECT_EQ(shown("CircuitPosition"),
                  std::to_string(stored->getInt("PlayerPosition_Race02")) + "\u00BA  PLACE");
        r = run.play("press CircuitPrev\nwait 0.2\n");
        ASSERT_TRUE(r.ok) << r.failure;
        EXPECT_EQ(shown("BestLapMinutes"), "--") << "nothing raced on the first circuit yet";
        EXPECT_EQ(shown("CircuitPosition"), "- - - - - -");
    }
    GameRun again(data.path);
    again.host.frame();
    ASSERT_TRUE(GameManager::GM);
    EXPECT_EQ(GameManager::GM->hasEndedRace02ATime, 1);
    EXPECT_GT(GameManager::GM->race02LastTimeTotal, 120.0f);
    EXPECT_GE(GameManager::GM->playerPositionRace02, 1);
    log::setLevel(log::Level::Info);
}

// From the menu's START RACE to the race as the frames show it: the menu's black cover, the
// loading screen with its bar, the race opening under a card that looks like the loading
// screen's last frame, then the race; never a black race frame, and the race within a
// second of frames after the loading screen's wait.
TEST(Flow, StartRaceReachesTheRaceASecondAfterTheLoadingWaitAndNoBlackFrameAfterIt) {
    log::setLevel(log::Level::Error);
    TempDir data;
    GameRun run(data.path);
    FlowResult r = run.play(
        "until visible StartButton 10\nwait 1.2\npress StartButton\nuntil scene MainMenu 10\n"
        "wait 1.2\npress PlayButton\npress CarContinue\n");
    ASSERT_TRUE(r.ok) << r.failure;
    struct Shown {
        std::string scene;
        std::string percent;  // the loading bar's, on the loading screen
        bool covered = false, card = false;
    };
    std::vector<Shown> frames;
    run.host.onDraw = [&] {
        Engine& e = run.engine;
        Shown s;
        s.scene = e.activeSceneName();
        if (SceneObject* p = e.find("LoadingPercent")) s.percent = p->getComponent<Text>()->text;
        if (SceneObject* canvas = e.find(contract::kCanvas))
            if (auto* menu = canvas->getComponent<PlayMenuManager>())
                s.covered = menu->blackScreen && menu->blackScreen->activeInHierarchy();
        s.card = e.find("OpeningCard") != nullptr;
        frames.push_back(s);
    };
    r = run.play("press StartButton\nuntil scene Race_01 9\nwait 1\n");
    run.host.onDraw = nullptr;
    ASSERT_TRUE(r.ok) << r.failure;

    size_t firstLoading = frames.size(), lastLoading = 0, uncovered = frames.size();
    for (size_t i = 0; i < frames.size(); ++i) {
        const Shown& f = frames[i];
        if (f.scene == contract::kLoadingScene) {
            firstLoading = std::min(firstLoading, i);
            lastLoading = i;
        }
        if (f.scene == contract::kRace01) {
            if (f.covered) {
                EXPECT_TRUE(f.card) << "frame " << i << ": a black race frame";
            } else {
                if (uncovered == frames.size()) uncovered = i;
                EXPECT_FALSE(f.card) << "frame " << i;
            }
        }
    }
    ASSERT_LT(firstLoading, frames.size());
    EXPECT_EQ(frames[lastLoading].percent, "100%") << "the last loading frame shows it full";
    EXPECT_EQ(frames[lastLoading + 1].scene, contract::kRace01);
    EXPECT_TRUE(frames[lastLoading + 1].card);
    ASSERT_LT(uncovered, frames.size());
    // Two frames for the tap, then the menu's 0.4 s cover, the loading screen's 6.5 s, the
    // load and the race's 0.2 s opening: about 430 frames of 60 a second.
    EXPECT_LE(uncovered, 6.5 * 60 + 60) << "frames from the press to the race";
    log::setLevel(log::Level::Info);
}
