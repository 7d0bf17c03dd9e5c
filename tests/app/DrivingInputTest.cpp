/*
 * Drives the car in a headless race by keyboard, by a virtual game controller and by touch, and
 * checks that it gains speed and turns the right way. A Race sets up its own engine and runs past
 * the countdown; a test then changes device state, directly or as SDL events through a router, and
 * lets the host run for some simulated seconds. Speed and heading are read from the car itself, so
 * the whole path from device to physics is covered. Input has to be set before the time is run, or
 * the car never feels it.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "../support/TempDir.h"
#include "app/GameApp.h"
#include "app/Options.h"
#include "app/RaceRun.h"
#include "platform/core/Engine.h"
#include "platform/core/HeadlessHost.h"
#include "platform/core/Log.h"
#include "platform/input/DeviceInputFeeder.h"
#include "platform/input/SdlEventRouter.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiSystem.h"
#include "state/GameManager.h"
#include "state/SceneContract.h"
#include "vehicle/RigidbodyDynamics.h"

using namespace lap;
using lap::test::TempDir;

namespace {

// A race on the first circuit with nobody at the wheel: the tests are the driver.
struct Race {
    // Declared first and so destroyed last: the folder outlives the engine and services that were
    // given its path.
    TempDir data;
    Engine engine;
    GameServices services;
    HeadlessHost host{engine};
    Race() {
        // The manager is global, so one left by an earlier test would carry its state into this
        // race.
        GameManager::GM.reset();
        log::setLevel(log::Level::Error);
        Options o;
        o.headless = true;
        o.circuit = 2;
        o.car = 0;
        o.dataDir = data.path;
        o.config = "/nonexistent";
        services = installGameServices(engine, o);
        RaceStart start = startRace(engine, o);
        // ASSERT macros cannot be used in a constructor, so a failed start is recorded and the
        // test carries on.
        EXPECT_TRUE(start.error.empty()) << start.error;
        host.runSeconds(4.5);  // the countdown
    }
    ~Race() { log::setLevel(log::Level::Info); }
    SceneObject& car() { return *engine.findWithTag(contract::kTagPlayer); }
    float speed() { return car().getComponent<RigidbodyDynamics>()->speed; }
    float heading() { return car().transform().eulerAngles().y; }
};

// The signed turn between two headings, folded into -180 to 180, positive to the right. From 350
// to 10 the difference is -340, which becomes 20; from 10 to 350 it becomes -20. A turn of more
// than half a circle would come out with the wrong sign, so the tests steer only briefly.
float turned(float from, float to) {
    float d = to - from;
    while (d > 180) d -= 360;
    while (d < -180) d += 360;
    return d;
}

}  // namespace

TEST(DrivingInput, TheKeyboardDrivesTheCar) {
    Race race;
    ASSERT_LT(race.speed(), 0.5f);
    race.services.devices->setKey(SDL_SCANCODE_UP, true);
    race.host.runSeconds(3);
    EXPECT_GT(race.speed(), 5.0f);
    float before = race.heading();
    // The up arrow is still held, so the car keeps its drive while it turns.
    race.services.devices->setKey(SDL_SCANCODE_RIGHT, true);
    race.host.runSeconds(0.8);
    EXPECT_GT(turned(before, race.heading()), 5.0f) << "the right arrow turns right";
}

TEST(DrivingInput, AGameControllerDrivesTheCar) {
    // Hints go before the subsystem starts. The second one lets joystick input through without
    // window focus.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) GTEST_SKIP() << SDL_GetError();
    Race race;
    SdlEventRouter router(nullptr, race.services.devices.get());
    SDL_VirtualJoystickDesc desc{};
    // SDL refuses a description whose version it does not know.
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "test pad";
    int device = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_Joystick* joy = SDL_JoystickOpen(device);
    // Values set on the virtual pad become events in the update, and the loop hands them to the
    // router. Without a pump after a change the game would not hear of it.
    auto pump = [&] {
        SDL_JoystickUpdate();
        SDL_Event e;
        while (SDL_PollEvent(&e)) router.handle(e);
    };
    pump();  // the pad arrives
    ASSERT_EQ(race.services.devices->controllerCount(), 1);
    // A raw trigger axis runs from -32768, released, to 32767, so zero would count as half
    // pressed.
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_TRIGGERRIGHT,
                               32767);  // throttle fully down
    pump();
    race.host.runSeconds(3);
    EXPECT_GT(race.speed(), 5.0f);
    float before = race.heading();
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, -32768);  // full left
    pump();
    race.host.runSeconds(0.8);
    EXPECT_LT(turned(before, race.heading()), -5.0f) << "the stick to the left turns left";
    SDL_JoystickClose(joy);
    SDL_JoystickDetachVirtual(device);
    // Delivers the pad's removal while the subsystem still runs.
    pump();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

TEST(DrivingInput, TouchesOnTheOnScreenControlsDriveTheCar) {
    Race race;
    UiSystem ui(race.engine);
    // The same size is used by the layout in centre and by the division in finger; all three must
    // agree or the touches miss.
    ui.setFramebufferSize(1280, 720);
    SdlEventRouter router(&ui, race.services.devices.get());
    // Builds the layout afresh and matches elements by object. A missing control records a failure
    // and returns the origin, because ASSERT cannot leave a lambda that returns a value.
    auto centre = [&](const char* name) {
        SceneObject* o = race.engine.find(name);
        for (const UiElement& el : UiLayout::build(race.engine, 1280, 720))
            if (el.object == o) return el.screenCenter();
        ADD_FAILURE() << name << " is not on screen";
        return Vec2(0);
    };
    // SDL wants touches as fractions from the top left, while the layout counts y from the bottom.
    // The point (320, 180) becomes x 0.25 and y 0.75.
    auto finger = [&](Uint32 type, SDL_FingerID id, Vec2 at) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = at.x / 1280.0f;
        e.tfinger.y = 1.0f - at.y / 720.0f;
        router.handle(e);
    };
    SceneObject* gas = race.engine.find("Accelerate");
    ASSERT_NE(gas, nullptr) << "the accelerate control";
    finger(SDL_FINGERDOWN, 1, centre("Accelerate"));
    race.host.runSeconds(3);
    EXPECT_GT(race.speed(), 5.0f);
    float before = race.heading();
    finger(SDL_FINGERDOWN, 2, centre("SteerRight"));  // a second thumb, the first still down
    race.host.runSeconds(0.8);
    EXPECT_GT(turned(before, race.heading()), 5.0f);
    finger(SDL_FINGERUP, 2, centre("SteerRight"));
    finger(SDL_FINGERUP, 1, centre("Accelerate"));
    // Time for the axis to settle, as the next check wants exactly zero.
    race.host.runSeconds(0.2);
    EXPECT_EQ(race.engine.service<Input>()->virtualAxis(contract::kAxisVertical), 0);
}
