#pragma once
// Turns the player's devices into the `Input` service's device axes and back key, once
// per frame (an EngineSystem: it runs before anything else of the frame, with the frame's
// real length). Sources, for each axis the one pushed furthest wins:
//  - keyboard: "Horizontal" from Left/Right and A/D, "Vertical" from Up/Down and W/S,
//    ramped (see AxisRamp); Escape is the back key; R, P and C rescue, pause and switch
//    the camera;
//  - game controllers (SDL's game controller interface): left stick x steers, right
//    trigger minus left trigger or the right stick's y drives, each past a dead zone and
//    rescaled so the output starts from 0 at its edge; Back and B are the back key, Y,
//    Start and X rescue, pause and switch the camera;
//  - code and input scripts: an axis held at a value, as if a stick stayed there.
// Keys and controller buttons arrive through setKey / controllerButton (the SDL event
// router calls them); controllers' sticks are read each frame.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/input/KeyBindings.h"

struct _SDL_GameController;  // SDL stays out of this header: keys, controller ids and
                             // buttons are SDL's values passed as integers

namespace lap {

// How a keyboard axis follows its keys. The rates are those racing players know from
// desktop games: full lock in a third of a second, back to centre as fast, and a reversal
// (right held, then left) first snaps to 0 so the car does not linger on the old side.
struct AxisRamp {
    float rise = 3.0f;  // units per second toward a held key's ±1 (0 -> 1 in 0.33 s)
    float fall = 3.0f;  // units per second back to 0 once released (1 -> 0 in 0.33 s)
    bool snap = true;   // jump to 0 when the target has the other sign

    float step(float current, float target, float dt) const;
};

struct StickTuning {
    float deadZone = 0.15f;         // sticks: |value| below reads 0
    float triggerDeadZone = 0.05f;  // triggers rest near, not always at, 0
    // A dead-zoned, rescaled reading of a raw -1..1 value.
    static float shape(float raw, float deadZone);
};

class DeviceInputFeeder : public EngineSystem {
public:
    // Writes into the engine's Input service, creating it when the host has not.
    explicit DeviceInputFeeder(Engine& engine);
    ~DeviceInputFeeder() override;
    DeviceInputFeeder(const DeviceInputFeeder&) = delete;
    DeviceInputFeeder& operator=(const DeviceInputFeeder&) = delete;

    Input& input() { return *input_; }

    // Keyboard (SDL scancodes; auto-repeats should not be passed as new presses).
    void setKey(int key, bool down);
    void releaseKeys();
    // The keyboard's keys from now on (the settings file may have rebound them).
    void bindKeys(const KeyBindings& keys);
    // The window lost the focus or was minimised: nothing stays held, and the next frame
    // says so (Input::focusLost).
    void windowFocusLost();

    // Game controllers. Opening needs SDL's game controller subsystem.
    bool openController(int deviceIndex);
    void closeController(int32_t instance);
    void controllerButton(int32_t instance, int button, bool down);
    int controllerCount() const { return int(controllers_.size()); }

    // Code and scripts: an axis held at a value until changed (0 lets go).
    void setHeldAxis(const std::string& name, float value);
    void clearHeldAxes() { held_.clear(); }
    void pressBack() { backPending_ = true; }

    // Plays a script from the next frame on: its times count unscaled seconds from then.
    void play(InputScript script);
    bool scriptFinished() const { return scriptNext_ >= script_.events.size(); }

    AxisRamp ramp;
    StickTuning sticks;

    void beginFrame(Engine& engine) override;
    // Current ramped keyboard value of an axis (for tests and tuning displays).
    float keyboardAxis(const std::string& name) const;

private:
    struct KeyAxis {
        std::string name;
        std::vector<int> positive, negative;  // SDL scancodes
        float value = 0;
    };
    void runScript(int64_t nowMicros);
    float controllerAxis(const std::string& name) const;

    Engine& engine_;
    std::shared_ptr<Input> ownInput_;
    Input* input_ = nullptr;
    std::set<int> keys_;
    std::vector<KeyAxis> keyAxes_;
    std::map<int32_t, _SDL_GameController*> controllers_;
    std::map<std::string, float> held_;
    std::set<std::string> extraAxes_;  // other held axes written last frame
    KeyBindings bindings_;
    bool backPending_ = false;
    bool rescuePending_ = false, pausePending_ = false, cameraPending_ = false,
         focusPending_ = false;
    InputScript script_;
    size_t scriptNext_ = 0;
    int64_t scriptStart_ = -1;  // unscaled micros when the script started; -1 = on next frame
};

}  // namespace lap
