// The race screen's buttons with the actions the game binds to them, pressed in the race
// scene the game builds.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../support/TempDir.h"
#include "app/GameApp.h"
#include "app/Options.h"
#include "app/RaceRun.h"
#include "hud/CameraManager.h"
#include "platform/core/Engine.h"
#include "platform/core/HeadlessHost.h"
#include "platform/core/Log.h"
#include "platform/ui/Ui.h"
#include "race/ScenePlayManager.h"
#include "scenes/RaceScene.h"
#include "screens/PlayMenuManager.h"
#include "state/GameManager.h"
#include "state/SceneContract.h"

using namespace lap;

namespace {

// The autopilot lets a race reach its result without input, and the fixed seed gives each run the
// same starting options. Saved data goes to the directory passed in.
Options raceOptions(int circuit, const std::string& data) {
    Options o;
    o.headless = true;
    o.circuit = circuit;
    o.car = 0;
    o.autopilot = true;
    o.seed = 5;
    o.dataDir = data;
    o.config = "/nonexistent";
    return o;
}

// The member order matters, as members are initialised from top to bottom: the options need the
// directory's path, and the services and the host need the engine. Destruction runs the other way,
// so the temporary directory goes last.
struct RealRace {
    test::TempDir data;
    Options options;
    Engine engine;
    GameServices services;
    HeadlessHost host{engine};

    // The comma expression resets the static GameManager::GM before the services are installed, so
    // state from an earlier race in the same process does not carry over.
    explicit RealRace(int circuit)
        : options(raceOptions(circuit, data.path)),
          services((GameManager::GM.reset(), installGameServices(engine, options))) {
        // GoogleTest's fatal assertions cannot be used in a constructor, so a failed start is
        // recorded here and the test goes on.
        RaceStart r = startRace(engine, options);
        EXPECT_TRUE(r.error.empty()) << r.error;
    }

    template <class T>
    T* on(std::string_view name) {
        // Looked up afresh on each call, so after a reload the result belongs to the new scene.
        // Null means that either the object or the component is absent.
        SceneObject* o = engine.find(name);
        return o ? o->getComponent<T>() : nullptr;
    }
    PlayMenuManager& menu() { return *on<PlayMenuManager>(contract::kCanvas); }
    ScenePlayManager* standings() { return on<ScenePlayManager>(contract::kEnvironment); }
    // Runs frames until `done`, at most `seconds` of them.
    bool until(const std::function<bool()>& done, double seconds) {
        // The limit counts frames at 60 to the second, not wall time: 10 seconds allow 600 frames.
        return host.runUntil(done, int64_t(seconds * 60));
    }
    // The button on the object of that name does what it was bound to.
    void press(std::string_view name) {
        // Calls the bound action directly, without going through pointer input. A failed assertion
        // leaves only this function, not the calling test.
        SceneObject* o = engine.find(name);
        ASSERT_NE(o, nullptr) << name << " is not on the screen";
        Button* b = o->getComponent<Button>();
        ASSERT_TRUE(b && b->onClick) << name;
        b->onClick();
    }
    bool racing() {
        ScenePlayManager* s = standings();
        // False also while no standings exist, so it can be polled during a load.
        return s && !s->blockAction;
    }
    // A new race of the same circuit: a fresh scene with fresh standings.
    bool reloadedFrom(const Ref<ScenePlayManager>& old) {
        CircuitInfo* info = on<CircuitInfo>(contract::kEnvironment);
        // The old reference has to be empty before the new standings count; otherwise the race
        // being left would pass as the reloaded one.
        return !old && standings() && info && info->circuitNumber == options.circuit;
    }
};

std::string sceneOf(int circuit) {
    return std::string(circuit == contract::kCircuit01 ? contract::kRace01 : contract::kRace02);
}

}  // namespace

TEST(RaceButtons, PauseResumeCameraRestartAndMenuDoWhatTheGameBindsThemTo) {
    log::setLevel(log::Level::Error);
    for (int circuit : {contract::kCircuit01, contract::kCircuit02}) {
        SCOPED_TRACE(circuit);
        RealRace r(circuit);
        ASSERT_TRUE(r.until([&] { return r.racing(); }, 10)) << "the countdown ends";

        r.press("PauseBtn");
        r.host.frame();
        EXPECT_TRUE(r.menu().paused);
        EXPECT_EQ(r.engine.time().timeScale(), 0.0f);
        EXPECT_TRUE(r.menu().pauseMenu->activeSelf());
        r.press("ResumeButton");
        r.host.frame();
        EXPECT_FALSE(r.menu().paused);
        EXPECT_EQ(r.engine.time().timeScale(), 1.0f);
        EXPECT_FALSE(r.menu().pauseMenu->activeSelf());

        CameraManager& cameras = *r.engine.mainCamera()->getComponent<CameraManager>();
        bool chase = cameras.thirdP;
        // No frame runs between the press and the check, so the action has to switch the camera
        // within the call itself. The second press must switch it back.
        r.press("CamBtn");
        EXPECT_NE(cameras.thirdP, chase);
        r.press("CamBtn");
        EXPECT_EQ(cameras.thirdP, chase);

        // The pause panel's restart races this circuit again.
        Ref<ScenePlayManager> before(r.standings());
        // Restart is pressed from the paused state, so this also covers the time after a pause:
        // the new race must come up unpaused and get through its countdown.
        r.press("PauseBtn");
        r.host.frame();
        r.press("RestartButton");
        EXPECT_TRUE(r.until([&] { return r.reloadedFrom(before); }, 10));
        EXPECT_EQ(r.engine.activeSceneName(), sceneOf(circuit));
        EXPECT_FALSE(r.menu().paused) << "the new race is not paused";

        // Its menu button leaves for the main menu.
        ASSERT_TRUE(r.until([&] { return r.racing(); }, 10));
        r.press("PauseBtn");
        r.host.frame();
        r.press("MenuButton");
        EXPECT_TRUE(r.until([&] { return r.engine.activeSceneName() == contract::kMainMenu; }, 10));
    }
    // The log level outlives the test, so it is put back for those that follow.
    log::setLevel(log::Level::Info);
}

TEST(RaceButtons, TheResultPanelsReplayRacesTheSameCircuitAndItsMenuButtonLeaves) {
    log::setLevel(log::Level::Error);
    for (int circuit : {contract::kCircuit01, contract::kCircuit02}) {
        SCOPED_TRACE(circuit);
        for (const char* button : {"ReplayButton", "FinishMenuButton"}) {
            SCOPED_TRACE(button);
            // Each button gets a race of its own, because pressing either one leaves the finished
            // race.
            RealRace r(circuit);
            // Up to 36000 frames, enough room for the autopilot to drive the whole race.
            ASSERT_TRUE(r.until([&] { return raceResultShown(r.engine); }, 600))
                << "the autopilot finishes";
            Ref<ScenePlayManager> before(r.standings());
            r.press(button);
            if (std::string(button) == "ReplayButton") {
                EXPECT_TRUE(r.until([&] { return r.reloadedFrom(before); }, 10));
                EXPECT_EQ(r.engine.activeSceneName(), sceneOf(circuit));
                EXPECT_FALSE(raceResultShown(r.engine)) << "a new race, not the result";
            } else {
                EXPECT_TRUE(
                    r.until([&] { return r.engine.activeSceneName() == contract::kMainMenu; }, 10));
            }
        }
    }
    log::setLevel(log::Level::Info);
}
