#include <SDL.h>
#include <gtest/gtest.h>

#include "../ui/UiTestScene.h"
#include "platform/core/HeadlessHost.h"
#include "platform/input/DeviceInputFeeder.h"
#include "platform/input/Input.h"
#include "platform/input/SdlEventRouter.h"
#include "platform/input/VirtualControls.h"
#include "platform/ui/UiSystem.h"

using namespace lap;

namespace {

// A 150-unit square control centred at `center` from the bottom left corner.
Button& control(Engine& e, SceneObject& canvas, const char* name, Vec2 center) {
    Button& b = uitest::button(e, canvas, name, center, {150, 150});
    b.pressOnEnter = true;
    return b;
}

SDL_Event finger(Uint32 type, SDL_FingerID id, float xRef, float yRef) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = xRef / 1280.0f;     // fractions of the window
    e.tfinger.y = 1 - yRef / 720.0f;  // measured from the top
    return e;
}

}  // namespace

struct VirtualControlsTest : ::testing::Test {
    Engine engine;
    HeadlessHost host{engine};
    std::shared_ptr<Input> input = std::make_shared<Input>();
    UiSystem ui{engine};
    SceneObject* canvas = nullptr;
    VirtualControls* controls = nullptr;
    Button *left = nullptr, *right = nullptr, *gas = nullptr, *brake = nullptr;

    void SetUp() override {
        engine.setService(input);
        canvas = &engine.createObject("CANVAS");
        canvas->addComponent<Canvas>();
        left = &control(engine, *canvas, "SteerLeft", {100, 100});
        right = &control(engine, *canvas, "SteerRight", {270, 100});
        brake = &control(engine, *canvas, "Brake", {1010, 100});
        gas = &control(engine, *canvas, "Accelerate", {1180, 100});
        controls = &canvas->addComponent<VirtualControls>();
        controls->bind(left, right, gas, brake);
        host.frame();
    }
};

TEST_F(VirtualControlsTest, FlagsSetTheVirtualAxesAtOnce) {
    controls->setHeld(VirtualControls::Accelerate, true);
    EXPECT_EQ(input->virtualAxis("Vertical"), 1);
    controls->setHeld(VirtualControls::Brake, true);
    EXPECT_EQ(input->virtualAxis("Vertical"), 0);
    controls->setHeld(VirtualControls::Accelerate, false);
    EXPECT_EQ(input->virtualAxis("Vertical"), -1);
    controls->setHeld(VirtualControls::SteerLeft, true);
    EXPECT_EQ(input->virtualAxis("Horizontal"), -1);
    EXPECT_EQ(input->deviceAxis("Horizontal"), 0);  // the device side is another layer
    controls->setAxes(0.3f, 0.8f);                  // the autopilot's finer touch
    EXPECT_FLOAT_EQ(input->virtualAxis("Horizontal"), 0.3f);
    // Controls that go away (the object disabled) leave the car idle.
    controls->setEnabled(false);
    EXPECT_EQ(input->virtualAxis("Horizontal"), 0);
    EXPECT_EQ(input->virtualAxis("Vertical"), 0);
    EXPECT_FALSE(controls->held(VirtualControls::Brake));
}

// Touches arrive as SDL finger events through the router, as on a phone: one thumb steers
// and slides from left to right, the other holds the throttle, and both lift.
TEST_F(VirtualControlsTest, TwoThumbsSteerAndAccelerateThroughSdlFingerEvents) {
    SdlEventRouter router(&ui, nullptr);
    ASSERT_TRUE(router.handle(finger(SDL_FINGERDOWN, 1, 100, 100)));
    router.handle(finger(SDL_FINGERDOWN, 2, 1180, 100));
    EXPECT_EQ(input->virtualAxis("Horizontal"), -1);
    EXPECT_EQ(input->virtualAxis("Vertical"), 1);
    router.handle(finger(SDL_FINGERMOTION, 1, 190, 100));  // in the gap: no steering
    EXPECT_EQ(input->virtualAxis("Horizontal"), 0);
    router.handle(finger(SDL_FINGERMOTION, 1, 270, 110));
    EXPECT_EQ(input->virtualAxis("Horizontal"), 1);
    EXPECT_TRUE(right->held);
    EXPECT_EQ(input->virtualAxis("Vertical"), 1);
    router.handle(finger(SDL_FINGERUP, 1, 270, 110));
    EXPECT_EQ(input->virtualAxis("Horizontal"), 0);
    EXPECT_EQ(input->virtualAxis("Vertical"), 1);
    router.handle(finger(SDL_FINGERUP, 2, 1180, 100));
    EXPECT_EQ(input->virtualAxis("Vertical"), 0);
    // A finger event SDL made up from the mouse is not a second press.
    SDL_Event fake = finger(SDL_FINGERDOWN, 3, 1180, 100);
    fake.tfinger.touchId = SDL_MOUSE_TOUCHID;
    EXPECT_FALSE(router.handle(fake));
    EXPECT_EQ(input->virtualAxis("Vertical"), 0);
}

TEST_F(VirtualControlsTest, HidingTheControlsUnderAThumbReleasesTheThrottle) {
    ui.pointerDown(5, 1180, 720 - 100);
    EXPECT_EQ(input->virtualAxis("Vertical"), 1);
    gas->object().setActive(false);  // the pause screen hides the pedals
    host.frame();
    EXPECT_EQ(input->virtualAxis("Vertical"), 0);
    ui.pointerUp(5, 1180, 720 - 100);
}

TEST(SdlEventRouter, KeysReachBothTheDevicesAndTheMenuFocus) {
    Engine engine;
    HeadlessHost host(engine);
    DeviceInputFeeder devices(engine);
    UiSystem ui(engine);
    SceneObject& cv = engine.createObject("MENU");
    cv.addComponent<Canvas>();
    SceneObject& o = engine.createObject("Play", &cv);
    o.addComponent<RectTransform>().size = {200, 80};
    int clicks = 0;
    o.addComponent<Button>().onClick = [&] { ++clicks; };
    SdlEventRouter router(&ui, &devices);
    auto key = [&](Uint32 type, SDL_Scancode sc, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = sc;
        e.key.repeat = repeat ? 1 : 0;
        router.handle(e);
    };
    key(SDL_KEYDOWN, SDL_SCANCODE_DOWN);
    EXPECT_NE(ui.focusedButton(), nullptr);
    key(SDL_KEYDOWN, SDL_SCANCODE_RETURN);
    key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, true);
    key(SDL_KEYUP, SDL_SCANCODE_RETURN);
    EXPECT_EQ(clicks, 1);
    host.frame();
    EXPECT_LT(devices.input().deviceAxis("Vertical"), 0);  // Down also reached the car's axis
    key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
    host.frame();
    EXPECT_TRUE(devices.input().backKeyDown());
}
