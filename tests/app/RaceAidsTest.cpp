/*
 * Checks the aids around a race: rescue, pausing when the window loses focus, recorded input, the
 * wrong-way sign and rebindable keys. Most tests build a Race, change the input or the cars'
 * bodies, let the host run and then read the scene's components. Simulated time moves only while
 * the host runs, at 60 frames a second, so frame counts stand for times. The recorded-input test
 * instead drives whole races to the finish and compares their reports, and the key test needs no
 * race at all.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "../support/TempDir.h"
#include "app/Config.h"
#include "app/GameApp.h"
#include "app/InputRecorder.h"
#include "app/Options.h"
#include "app/RaceRun.h"
#include "hud/CameraManager.h"
#include "hud/WrongWay.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/HeadlessHost.h"
#include "platform/core/Log.h"
#include "platform/input/DeviceInputFeeder.h"
#include "platform/input/SdlEventRouter.h"
#include "platform/physics/RigidBody.h"
#include "race/RaceTimer.h"
#include "race/Rescue.h"
#include "race/ScenePlayManager.h"
#include "scenes/RaceScene.h"
#include "scenes/circuit/CircuitGeometry.h"
#include "scenes/ui/ControlsPanel.h"
#include "screens/PlayMenuManager.h"
#include "state/GameManager.h"
#include "state/SceneContract.h"

using namespace lap;
using lap::test::TempDir;

namespace {

// A race with nobody at the wheel: the tests drive.
struct Race {
    // First in, last out: the folder must outlive the engine and services that work in it.
    TempDir data;
    Engine engine;
    GameServices services;
    HeadlessHost host{engine};
    // Stops right after the start, with the countdown still to run, so that a test can act during
    // it. Tests that want a moving race run the first seconds themselves.
    explicit Race(int circuit = 2) {
        GameManager::GM.reset();
        log::setLevel(log::Level::Error);
        Options o;
        o.headless = true;
        o.circuit = circuit;
        o.car = 0;
        o.dataDir = data.path;
        o.config = "/nonexistent";
        services = installGameServices(engine, o);
        RaceStart start = startRace(engine, o);
        EXPECT_TRUE(start.error.empty()) << start.error;
    }
    // The log level is global; without this the tests that follow would stay at Error.
    ~Race() { log::setLevel(log::Level::Info); }
    template <class T>
    T& on(std::string_view name) {
        // Neither lookup is checked, so the object and the component must both be in the scene.
        return *engine.find(name)->getComponent<T>();
    }
    // Slots count from 1 and the tags from 0: slot 3 reads kCarTags[2]. Slot 1 is the player.
    SceneObject& car(int slot = 1) { return *engine.findWithTag(contract::kCarTags[slot - 1]); }
    const CircuitGeometry& circuit() { return *on<CircuitInfo>(contract::kEnvironment).geometry; }
    Rescue& rescue() { return on<Rescue>(contract::kEnvironment); }
    float raceClock() { return on<RaceTimer>(contract::kTimerTotal).t; }
    // How far the car stands from the road centre, and how far it is turned from the
    // way of the race (degrees).
    float offCentre(int slot = 1) {
        // The distance has no sign, so left and right of the centre read alike.
        return circuit().nearest(car(slot).transform().position()).distance;
    }
    float offHeading(int slot = 1) {
        Transform& t = car(slot).transform();
        // The way of the race changes along the circuit, so it is taken at the point the car has
        // reached.
        Vec3 along = circuit().directionAt(circuit().distanceAlong(t.position()));
        Vec3 f = t.forward();
        // Height is dropped so that a slope or a tilted car does not count as a turn. Rounding can
        // push the dot product of two unit vectors just past 1, where acos gives NaN, hence the
        // clamp. The result runs from 0 to 180 and does not tell left from right.
        return kRadToDeg * std::acos(std::clamp(glm::dot(glm::normalize(Vec3(f.x, 0, f.z)),
                                                         glm::normalize(Vec3(along.x, 0, along.z))),
                                                -1.0f, 1.0f));
    }
    // The key is down for a single frame. Its release is seen in the next frame, which the caller
    // has to run.
    void press(SDL_Scancode key) {
        services.devices->setKey(key, true);
        host.runFrames(1);
        services.devices->setKey(key, false);
    }
};

}  // namespace

TEST(Rescue, TheRescueKeyPutsACarFromTheBarrierBackOnTheRoadFacingTheRace) {
    Race race;
    race.press(SDL_SCANCODE_R);  // during the countdown: nothing happens
    race.host.runSeconds(4.5);
    // The press during the countdown was neither carried out nor kept for later.
    EXPECT_EQ(race.rescue().count(1), 0);
    // Turned across the road at full lock, then straight on into the barrier.
    race.services.devices->setHeldAxis("Horizontal", 1);
    race.services.devices->setHeldAxis("Vertical", 1);
    race.host.runSeconds(2.5);
    // Only the steering is let go; the throttle axis is still at 1.
    race.services.devices->setHeldAxis("Horizontal", 0);
    race.host.runSeconds(4);
    race.services.devices->clearHeldAxes();
    // Together with the heading check this proves there is something to rescue; a car still on the
    // road would pass the later checks without any help.
    ASSERT_GT(race.offCentre(), 4.0f) << "the car should have left the road";
    ASSERT_GT(race.offHeading(), 30.0f);
    float clockBefore = race.raceClock();
    race.press(SDL_SCANCODE_R);
    race.host.runSeconds(2);
    EXPECT_EQ(race.rescue().count(1), 1);
    EXPECT_LT(race.offCentre(), 1.5f);
    EXPECT_LT(race.offHeading(), 5.0f);
    EXPECT_LT(glm::length(race.car().getComponent<RigidBody>()->velocity()), 0.5f) << "held still";
    // Two seconds plus the one frame that press runs, about 2.017 s.
    EXPECT_NEAR(race.raceClock() - clockBefore, 2.0f + 1.0f / 60, 0.02f)
        << "the clock ran through the rescue";
    // A second press while the first one is still holding the car is not a second rescue.
    race.press(SDL_SCANCODE_R);
    race.host.runSeconds(0.1);
    race.press(SDL_SCANCODE_R);
    // One from the first rescue and one from the press just before; had the press 0.1 s later
    // counted as well, this would be 3.
    EXPECT_EQ(race.rescue().count(1), 2);
}

// The two opponents test separate rules at once: slot 2 is off the circuit and slot 3 stands still
// on the road. Their rescues come at different times, so the loop below checks one while it waits
// for the other.
TEST(Rescue, AnOpponentOffTheCircuitOrParkedIsPutBackOnItsOwn) {
    Race race(3);
    race.host.runSeconds(12);
    // One opponent thrown outside the barriers, another pinned to a spot on the road.
    RigidBody& thrown = *race.car(2).getComponent<RigidBody>();
    Vec3 outside = race.car(2).transform().position() + Vec3(60, 0, 0);
    // If the circuit ran through the chosen spot the car would not be off it, and the test would
    // prove nothing.
    ASSERT_FALSE(race.circuit().isOnCircuit(outside));
    thrown.setPosition(outside);
    RigidBody& parked = *race.car(3).getComponent<RigidBody>();
    Vec3 spot = parked.position();
    Quat turn = parked.rotation();
    int frames = 0;
    // Ends with the rescue of slot 3, or after 480 frames if none comes; the check on the time
    // then sees 8 s instead of 6 and fails.
    for (; frames < 60 * 8 && race.rescue().count(3) == 0; ++frames) {
        // Put back before every frame, with its velocity cleared, or its driver would move it off
        // the spot and it would no longer be parked.
        parked.setPosition(spot);
        parked.setRotation(turn);
        parked.setVelocity(Vec3(0));
        race.host.runFrames(1);
        // Frame 300 has just run, about 5 s in: late enough for the rescue after 3 s, too early
        // for the one after 6 s.
        if (frames == 60 * 5) {
            EXPECT_EQ(race.rescue().count(2), 1) << "off the circuit for 3 s";
            EXPECT_EQ(race.rescue().count(3), 0) << "parked for only 5 s";
        }
    }
    EXPECT_NEAR(frames / 60.0, 6.0, 0.1) << "parked for 6 s";
    // Lets the rescue of slot 3 finish before the positions are judged.
    race.host.runSeconds(2);
    EXPECT_EQ(race.rescue().count(1), 0) << "the player is never rescued without asking";
    for (int slot : {2, 3}) {
        SCOPED_TRACE(slot);
        EXPECT_TRUE(race.circuit().isOnCircuit(race.car(slot).transform().position()));
    }
    // Both race on from where they were put.
    Vec3 a = race.car(2).transform().position(), b = race.car(3).transform().position();
    // Having been put back is not enough: a car that stays held or stuck would fail to cover the
    // 30 units.
    race.host.runSeconds(6);
    EXPECT_GT(glm::distance(race.car(2).transform().position(), a), 30.0f);
    EXPECT_GT(glm::distance(race.car(3).transform().position(), b), 30.0f);
    EXPECT_TRUE(race.circuit().isOnCircuit(race.car(2).transform().position()));
}

TEST(FocusPause, LosingTheWindowPausesTheRaceAndSilencesItUntilResumed) {
    Race race;
    race.host.runSeconds(5);
    SdlEventRouter router(nullptr, race.services.devices.get());
    PlayMenuManager& menu = race.on<PlayMenuManager>(contract::kCanvas);
    AudioSystem& audio = *race.engine.service<AudioSystem>();
    // Both events must have the same effect. The second pass starts from the race that the first
    // one paused and resumed, so it also shows that a pause can be repeated.
    for (Uint8 event : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED}) {
        SCOPED_TRACE(int(event));
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        // The key goes down and no release follows, as when the window loses the keyboard while a
        // key is held.
        race.services.devices->setKey(SDL_SCANCODE_UP, true);
        router.handle(e);
        race.host.runFrames(2);
        EXPECT_TRUE(menu.paused);
        EXPECT_TRUE(menu.pauseMenu->activeSelf()) << "the pause panel shows";
        EXPECT_EQ(race.engine.time().timeScale(), 0.0f);
        EXPECT_EQ(audio.masterGain, 0.0f) << "not a sound while away";
        EXPECT_EQ(race.services.devices->input().device.axis("Vertical"), 0.0f)
            << "no key stays held";
        // The host still runs a second of frames, but with a time scale of zero the race clock
        // must not move at all.
        float clock = race.raceClock();
        race.host.runSeconds(1);
        EXPECT_EQ(race.raceClock(), clock);
        race.press(SDL_SCANCODE_P);  // P resumes, as RESUME does
        race.host.runFrames(1);
        EXPECT_FALSE(menu.paused);
        EXPECT_EQ(audio.masterGain, 1.0f);
        race.host.runSeconds(1);
        EXPECT_GT(race.raceClock(), clock);
    }
    // The pause key pauses without silencing; the camera key switches the camera.
    race.press(SDL_SCANCODE_P);
    race.host.runFrames(1);
    EXPECT_TRUE(menu.paused);
    EXPECT_EQ(audio.masterGain, 1.0f);
    // Resumes, so that the camera key is tried in a running race.
    race.press(SDL_SCANCODE_P);
    // Compared with its value before the press, so the test does not depend on which camera a race
    // starts with.
    bool third = race.engine.mainCamera()->getComponent<CameraManager>()->thirdP;
    race.press(SDL_SCANCODE_C);
    EXPECT_NE(race.engine.mainCamera()->getComponent<CameraManager>()->thirdP, third);
}

TEST(FocusPause, TheCountdownIsNotPausedByLosingTheFocus) {
    Race race;
    SdlEventRouter router(nullptr, race.services.devices.get());
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // No time has been run since the start, so this arrives while the countdown is on.
    router.handle(e);
    race.host.runFrames(2);
    PlayMenuManager& menu = race.on<PlayMenuManager>(contract::kCanvas);
    EXPECT_FALSE(menu.paused) << "the countdown has no pause button either";
}

namespace {
// Runs one race to the finish and returns its report. The manager, data folder and engine are new
// for each call, so two runs share nothing but the options and the script file, and equal reports
// cannot come from leftover state.
nlohmann::json runRecorded(const Options& base, const std::string& script,
                           const std::string& record) {
    GameManager::GM.reset();
    TempDir data;
    Options o = base;
    o.headless = true;
    o.until = "finish";
    o.dataDir = data.path;
    o.config = "/nonexistent";
    o.inputScript = script;
    o.recordInput = record;
    Engine engine;
    GameServices services = installGameServices(engine, o);
    EXPECT_TRUE(services.error.empty()) << services.error;
    HeadlessHost host(engine);
    RaceRunResult result;
    EXPECT_EQ(runRace(engine, host, o, services.dataDir, &result), 0) << result.failure;
    std::string error;
    // Finished after the race, once there is no more input to record.
    if (services.recorder) {
        EXPECT_TRUE(services.recorder->finish(error)) << error;
    }
    return nlohmann::json::parse(result.reportJson);
}
}  // namespace

// The first run is driven by the autopilot and the asked script while its input is recorded; the
// second has the recording alone. Equal state hashes mean the two ended in the same state, not
// merely with the same times.
TEST(RecordedInput, ARecordedRaceRunsAgainToTheSameEnd) {
    log::setLevel(log::Level::Error);
    TempDir files;
    // The autopilot drives; the player pauses for a second and asks for a rescue.
    std::string asked = (files.path / "asked.script").string();
    // The stream is a temporary, closed at the end of this statement, so the script is complete on
    // disk before the race reads it. The second pause line resumes the race.
    std::ofstream(asked) << "t=30 pause\nt=31 pause\nt=45 rescue\n";
    std::string recorded = (files.path / "race.script").string();
    for (int circuit : {2, 3}) {
        SCOPED_TRACE(circuit);
        Options o;
        o.circuit = circuit;
        o.car = 1;
        o.seed = 5;
        o.autopilot = true;
        nlohmann::json played = runRecorded(o, asked, recorded);
        // The rescue in the script really happened; otherwise the replay would have none to
        // repeat.
        ASSERT_EQ(played["rescues"][0], 1);
        std::string text = test::readFile(recorded);
        EXPECT_GT(std::count(text.begin(), text.end(), '\n'), 1000)
            << "the autopilot's steering, frame by frame";
        EXPECT_NE(text.find(" pause"), std::string::npos);
        EXPECT_NE(text.find(" rescue"), std::string::npos);
        // With the autopilot off, steering and throttle can come only from the recording. Circuit,
        // car and seed stay as they were, since the same input in another race would end
        // differently.
        o.autopilot = false;
        nlohmann::json again = runRecorded(o, recorded, "");
        for (const char* field :
             {"place", "raceTime", "lapTimes", "opponents", "rescues", "stateHash"})
            EXPECT_EQ(played[field], again[field]) << field;
    }
    log::setLevel(log::Level::Info);
}

TEST(WrongWay, TheSignShowsAfterASecondAgainstTheRaceAndGoesTheRightWay) {
    Race race;
    race.host.runSeconds(4.5);
    WrongWay& sign = race.on<WrongWay>(contract::kCanvas);
    SceneObject& text = *sign.sign;
    EXPECT_FALSE(text.activeSelf());
    // Backing up the road is driving against the race too.
    race.services.devices->setHeldAxis("Vertical", -1);
    int frames = 0;
    // Given up after 600 frames, so a sign that never shows fails the check below instead of
    // hanging the test.
    while (!sign.shown() && frames < 60 * 10) {
        race.host.runFrames(1);
        ++frames;
    }
    ASSERT_TRUE(sign.shown());
    EXPECT_TRUE(text.activeSelf());
    float speed = glm::length(race.car().getComponent<RigidBody>()->velocity());
    // The sign belongs to a car that really moves backwards, not to one standing still.
    EXPECT_GT(speed, 1.5f);
    EXPECT_GT(frames, 60) << "not before a second against the race";
    race.services.devices->setHeldAxis("Vertical", 1);
    frames = 0;
    while (sign.shown() && frames < 60 * 10) {
        race.host.runFrames(1);
        ++frames;
    }
    EXPECT_FALSE(text.activeSelf());
    // The car has to stop rolling back before it can go forward, so up to 4 s are allowed.
    EXPECT_LT(frames, 60 * 4) << "gone soon after the car goes the right way";
}

TEST(KeyBindings, TheSettingsFileRebindsKeysAndTheControlsPanelShowsTheKeysInForce) {
    TempDir dir;
    std::string path = (dir.path / "config").string();
    // One line for each outcome: two keys for one action, a new key replacing the old, a key name
    // that does not exist and an action that does not exist.
    std::ofstream(path)
        << "key-throttle = I, Up\nkey-rescue = Space\nkey-brake = Nope\nkey-jump = J\n";
    std::string warnings;
    Config c = loadConfig(path, warnings);
    EXPECT_NE(warnings.find("key-brake: unknown key name 'Nope'; the keys stay DOWN / S"),
              std::string::npos)
        << warnings;
    EXPECT_NE(warnings.find("unknown setting"), std::string::npos) << "key-jump is no action";
    EXPECT_EQ(c.keys.legend(KeyBindings::Throttle), "I / UP");
    EXPECT_EQ(c.keys.legend(KeyBindings::Brake), "DOWN / S");

    Engine engine;
    DeviceInputFeeder devices(engine);
    devices.bindKeys(c.keys);
    HeadlessHost host(engine);
    // Keys and what they must do under these bindings. W and R lost their actions when the file
    // named others, while S still brakes because the faulty line left the brake keys alone.
    const struct {
        SDL_Scancode key;
        float vertical;
        bool rescue;
    } cases[] = {{SDL_SCANCODE_I, 1, false},    {SDL_SCANCODE_UP, 1, false},
                 {SDL_SCANCODE_W, 0, false},    {SDL_SCANCODE_S, -1, false},
                 {SDL_SCANCODE_SPACE, 0, true}, {SDL_SCANCODE_R, 0, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(k.key));
        devices.setKey(k.key, true);
        host.runFrames(1);
        // Looked at after one frame, since a press counts as a rescue request only when it is new.
        EXPECT_EQ(devices.input().rescueDown, k.rescue);
        // The axis moves gradually, so half a second is run before it is compared with its full
        // value.
        host.runFrames(30);
        EXPECT_EQ(devices.input().deviceAxis("Vertical"), k.vertical);
        devices.setKey(k.key, false);
        // Lets the axis fall back to zero; otherwise W would seem to work because of what the up
        // arrow left behind.
        host.runFrames(30);
    }

    // Registered before the panel is built, because its texts are made from the bindings found at
    // that moment.
    engine.setService<KeyBindings>(std::make_shared<KeyBindings>(c.keys));
    SceneObject& canvas = engine.createObject("Canvas");
    Button* back = nullptr;
    buildControlsPanel(canvas, back);
    std::vector<std::string> shown;
    for (Text* t : canvas.getComponentsInChildren<Text>()) shown.push_back(t->text);
    // Throttle and brake share one text, so both legends are looked for as a single string.
    EXPECT_NE(std::find(shown.begin(), shown.end(), "I / UP, DOWN / S"), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "SPACE"), shown.end());
}
