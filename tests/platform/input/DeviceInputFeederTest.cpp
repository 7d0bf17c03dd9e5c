#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/core/HeadlessHost.h"
#include "platform/input/DeviceInputFeeder.h"
#include "platform/input/SdlEventRouter.h"

using namespace lap;

struct RampCase {
    const char* name;
    float from, target, dt, want;
};

// Rise and fall at 3 units a second; a reversal snaps through 0 first.
TEST(AxisRamp, RisesFallsAndSnapsThroughZeroOnReversal) {
    const RampCase cases[] = {
        {"rise a sixth of a second", 0, 1, 1 / 6.0f, 0.5f},
        {"rise reaches full lock, no overshoot", 0.9f, 1, 0.1f, 1},
        {"fall after release", 1, 0, 0.1f, 0.7f},
        {"fall stops at 0", 0.1f, 0, 0.1f, 0},
        {"negative side falls toward 0", -0.5f, 0, 0.1f, -0.2f},
        {"reversal snaps to 0 then rises", 0.8f, -1, 0.1f, -0.3f},
        {"no time, no change", 0.4f, 1, 0, 0.4f},
    };
    AxisRamp ramp;
    for (const auto& c : cases)
        EXPECT_NEAR(ramp.step(c.from, c.target, c.dt), c.want, 1e-5f) << c.name;
}

TEST(StickTuning, DeadZoneRescalesSoTheOutputStartsFromZeroAtItsEdge) {
    EXPECT_EQ(StickTuning::shape(0.1f, 0.15f), 0);
    EXPECT_EQ(StickTuning::shape(-0.15f, 0.15f), 0);
    EXPECT_NEAR(StickTuning::shape(0.575f, 0.15f), 0.5f, 1e-5f);
    EXPECT_NEAR(StickTuning::shape(-1, 0.15f), -1, 1e-6f);
    EXPECT_NEAR(StickTuning::shape(1.2f, 0.15f), 1, 1e-6f);
}

struct FeederTest : ::testing::Test {
    Engine engine;
    HeadlessHost host{engine};
    DeviceInputFeeder feeder{engine};
    Input& in = *engine.service<Input>();
};

TEST_F(FeederTest, KeysRampTheAxesAtTheFrameRateTheGameRuns) {
    feeder.setKey(SDL_SCANCODE_RIGHT, true);
    host.runFrames(10);  // 1/6 s
    EXPECT_NEAR(in.deviceAxis("Horizontal"), 0.5f, 1e-4f);
    host.runFrames(10);
    EXPECT_FLOAT_EQ(in.deviceAxis("Horizontal"), 1);
    // D held too, then the arrow let go: still full right.
    feeder.setKey(SDL_SCANCODE_D, true);
    feeder.setKey(SDL_SCANCODE_RIGHT, false);
    host.frame();
    EXPECT_FLOAT_EQ(in.deviceAxis("Horizontal"), 1);
    // Left as well: the two cancel and the axis falls back.
    feeder.setKey(SDL_SCANCODE_LEFT, true);
    host.runFrames(5);
    EXPECT_NEAR(in.deviceAxis("Horizontal"), 0.75f, 1e-4f);
    feeder.setKey(SDL_SCANCODE_D, false);  // only Left now: snaps through 0
    host.frame();
    EXPECT_NEAR(in.deviceAxis("Horizontal"), -0.05f, 1e-4f);
    // W drives Vertical; losing the window focus lets everything go.
    feeder.setKey(SDL_SCANCODE_W, true);
    host.runFrames(3);
    EXPECT_NEAR(in.deviceAxis("Vertical"), 0.15f, 1e-4f);
    feeder.releaseKeys();
    host.runFrames(30);
    EXPECT_EQ(in.deviceAxis("Vertical"), 0);
    EXPECT_EQ(in.deviceAxis("Horizontal"), 0);
}

TEST_F(FeederTest, EscapeIsTheBackKeyForOneFrameOnlyEvenWhileHeld) {
    feeder.setKey(SDL_SCANCODE_ESCAPE, true);
    host.frame();
    EXPECT_TRUE(in.backKeyDown());
    feeder.setKey(SDL_SCANCODE_ESCAPE, true);  // a repeat of the held key
    host.frame();
    EXPECT_FALSE(in.backKeyDown());
    feeder.setKey(SDL_SCANCODE_ESCAPE, false);
    feeder.setKey(SDL_SCANCODE_ESCAPE, true);
    host.frame();
    EXPECT_TRUE(in.backKeyDown());
}

TEST_F(FeederTest, HeldAxisFromCodeActsLikeAStickAndTheStrongestSourceWins) {
    feeder.setHeldAxis("Vertical", 0.4f);
    host.frame();
    EXPECT_FLOAT_EQ(in.deviceAxis("Vertical"), 0.4f);  // no ramp
    feeder.setKey(SDL_SCANCODE_DOWN, true);
    host.runFrames(20);
    EXPECT_FLOAT_EQ(in.deviceAxis("Vertical"), -1);  // the key pushes further
    feeder.setKey(SDL_SCANCODE_DOWN, false);
    feeder.setHeldAxis("Vertical", 0);
    host.runFrames(20);
    EXPECT_EQ(in.deviceAxis("Vertical"), 0);
}

// The controller path end to end: SDL's virtual game controller, its events through the
// router, its sticks read by the feeder.
struct ControllerTest : FeederTest {
    int device = -1;
    SDL_Joystick* joy = nullptr;
    SdlEventRouter router{nullptr, &feeder};

    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        // With video up (a GL test earlier in the same run) SDL drops controller input
        // while no window has the focus, and these tests have no window.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) GTEST_SKIP() << SDL_GetError();
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "test pad";
        device = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(device, 0) << SDL_GetError();
        joy = SDL_JoystickOpen(device);
        ASSERT_NE(joy, nullptr);
        axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
        axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
        pump();
        ASSERT_EQ(feeder.controllerCount(), 1);
    }
    void TearDown() override {
        if (joy) SDL_JoystickClose(joy);
        if (device >= 0) {
            SDL_JoystickDetachVirtual(device);
            pump();
            EXPECT_EQ(feeder.controllerCount(), 0);
        }
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    void pump() {
        SDL_JoystickUpdate();
        SDL_Event e;
        while (SDL_PollEvent(&e)) router.handle(e);
    }
    void axis(SDL_GameControllerAxis a, float v) {
        // A virtual pad's triggers span the joystick's full range, which the controller
        // mapping turns into 0..1: released is the bottom of the range, not its middle.
        bool trigger =
            a == SDL_CONTROLLER_AXIS_TRIGGERLEFT || a == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
        float raw = trigger ? v * 65535.0f - 32768.0f : (v >= 0 ? v * 32767 : v * 32768);
        SDL_JoystickSetVirtualAxis(joy, a, Sint16(raw));
    }
    void button(SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(joy, b, down ? 1 : 0);
    }
};

TEST_F(ControllerTest, LeftStickSteersPastTheDeadZone) {
    struct {
        float raw, want;
    } cases[] = {{0.1f, 0}, {-0.14f, 0}, {0.575f, 0.5f}, {-0.575f, -0.5f}, {1, 1}, {-1, -1}};
    for (auto c : cases) {
        axis(SDL_CONTROLLER_AXIS_LEFTX, c.raw);
        pump();
        host.frame();
        EXPECT_NEAR(in.deviceAxis("Horizontal"), c.want, 2e-3f) << c.raw;
    }
}

TEST_F(ControllerTest, TriggersOrRightStickDriveAndBackOrBIsTheBackKey) {
    axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1);
    pump();
    host.frame();
    EXPECT_NEAR(in.deviceAxis("Vertical"), 1, 1e-3f);
    axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 1);  // both pedals: they cancel
    pump();
    host.frame();
    EXPECT_NEAR(in.deviceAxis("Vertical"), 0, 1e-3f);
    axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
    pump();
    host.frame();
    EXPECT_NEAR(in.deviceAxis("Vertical"), -1, 1e-3f);  // brake / reverse
    axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
    axis(SDL_CONTROLLER_AXIS_RIGHTY, -1);  // right stick pushed up
    pump();
    host.frame();
    EXPECT_NEAR(in.deviceAxis("Vertical"), 1, 1e-3f);
    axis(SDL_CONTROLLER_AXIS_RIGHTY, 0);

    for (auto b : {SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_BACK}) {
        button(b, true);
        pump();
        host.frame();
        EXPECT_TRUE(in.backKeyDown()) << b;
        host.frame();
        EXPECT_FALSE(in.backKeyDown()) << b;
        button(b, false);
        pump();
    }
    button(SDL_CONTROLLER_BUTTON_A, true);  // A is for menus, not back
    pump();
    host.frame();
    EXPECT_FALSE(in.backKeyDown());
}
