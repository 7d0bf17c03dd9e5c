/*
 * Gathers keys, controller sticks, held axes and script events, and writes them to the Input
 * service once per frame. Events between frames only update state: keys_ holds what is down, held_
 * the fixed axes, and the pending flags remember presses. beginFrame() then plays due script
 * events, ramps the keyboard axes, picks the strongest source for each driving axis and hands the
 * pending flags over. The script goes first, so its events count in the same frame.
 */
#include "platform/input/DeviceInputFeeder.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/Log.h"

namespace lap {

namespace {

constexpr const char* kHorizontal = "Horizontal";
constexpr const char* kVertical = "Vertical";

float sign(float v) {
    return v > 0 ? 1.0f : v < 0 ? -1.0f : 0.0f;
}

// Of several readings of one axis, the one pushed furthest.
float strongest(float a, float b) {
    // Compares sizes but keeps the sign: -0.8 beats 0.5. On a tie the first reading stays.
    return std::fabs(b) > std::fabs(a) ? b : a;
}

SDL_Scancode scancodeOf(const std::string& name) {
    if (name == "Left") return SDL_SCANCODE_LEFT;
    if (name == "Right") return SDL_SCANCODE_RIGHT;
    if (name == "Up") return SDL_SCANCODE_UP;
    if (name == "Down") return SDL_SCANCODE_DOWN;
    if (name == "W") return SDL_SCANCODE_W;
    if (name == "A") return SDL_SCANCODE_A;
    if (name == "S") return SDL_SCANCODE_S;
    if (name == "D") return SDL_SCANCODE_D;
    if (name == "Escape") return SDL_SCANCODE_ESCAPE;
    // Names are matched exactly, case included.
    return SDL_SCANCODE_UNKNOWN;
}

}  // namespace

float AxisRamp::step(float current, float target, float dt) const {
    // A frame of no length leaves the axis where it was.
    if (dt <= 0) return current;
    // At 0.6 with target -1, rise 3 and a 0.01 s frame, the value drops to 0 and then moves to
    // -0.03. Without the snap it would reach only 0.57.
    if (snap && target != 0 && sign(current) == -sign(target)) current = 0;
    float rate = target != 0 ? rise : fall;
    // A little slack so summed frame times that fall a hair short still land on the target.
    float delta = rate * dt;
    // Landing on the target here also keeps a long frame from overshooting it.
    if (std::fabs(target - current) <= delta + 1e-4f) return target;
    return current + sign(target - current) * delta;
}

float StickTuning::shape(float raw, float deadZone) {
    float a = std::fabs(raw);
    // The second test keeps the division below from a divisor of zero or less.
    if (a <= deadZone || deadZone >= 1) return 0;
    // With a dead zone of 0.15, a raw 0.575 gives 0.425 / 0.85 = 0.5, and a raw 1 still gives 1.
    return sign(raw) * std::min(1.0f, (a - deadZone) / (1 - deadZone));
}

DeviceInputFeeder::DeviceInputFeeder(Engine& engine) : engine_(engine) {
    input_ = engine.service<Input>();
    // An Input the host has already set is shared; otherwise one is made here, and ownInput_ keeps
    // it alive as long as the feeder, so input_ stays valid.
    if (!input_) {
        ownInput_ = std::make_shared<Input>();
        engine.setService(ownInput_);
        input_ = ownInput_.get();
    }
    bindKeys(KeyBindings{});
    // Registered last, once input_ and the key axes are in place.
    engine.addSystem(this);
}

DeviceInputFeeder::~DeviceInputFeeder() {
    engine_.removeSystem(this);
    for (auto& [id, gc] : controllers_) SDL_GameControllerClose(gc);
}

void DeviceInputFeeder::setKey(int key, bool down) {
    if (down) {
        // Acts on the press alone: a repeated down of a held key raises no second event. The flags
        // outlast the release, so a tap shorter than a frame still reaches beginFrame().
        if (!keys_.count(key)) {
            // Escape is the back key whatever the bindings say.
            if (key == SDL_SCANCODE_ESCAPE) backPending_ = true;
            if (bindings_.has(KeyBindings::Rescue, key)) rescuePending_ = true;
            if (bindings_.has(KeyBindings::Pause, key)) pausePending_ = true;
            if (bindings_.has(KeyBindings::Camera, key)) cameraPending_ = true;
        }
        keys_.insert(key);
    } else {
        keys_.erase(key);
    }
}

void DeviceInputFeeder::releaseKeys() {
    keys_.clear();
}

void DeviceInputFeeder::bindKeys(const KeyBindings& keys) {
    bindings_ = keys;
    // Rebuilding the axes restarts their ramps from 0. keys_ is kept, so a key already held counts
    // for its new binding in the next frame.
    keyAxes_.clear();
    keyAxes_.push_back({kHorizontal, keys.keys[KeyBindings::Right], keys.keys[KeyBindings::Left]});
    keyAxes_.push_back(
        {kVertical, keys.keys[KeyBindings::Throttle], keys.keys[KeyBindings::Brake]});
}

void DeviceInputFeeder::windowFocusLost() {
    releaseKeys();
    focusPending_ = true;
}

bool DeviceInputFeeder::openController(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return false;
    SDL_GameController* gc = SDL_GameControllerOpen(deviceIndex);
    if (!gc) {
        log::warning(std::string("game controller: ") + SDL_GetError());
        return false;
    }
    // Controllers are stored under the instance id, which stays with a device while it is
    // connected; the device index can change as others come and go.
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
    if (controllers_.count(id)) {
        SDL_GameControllerClose(gc);  // already open: SDL counted a second reference
        return true;
    }
    controllers_[id] = gc;
    return true;
}

void DeviceInputFeeder::closeController(int32_t instance) {
    auto it = controllers_.find(instance);
    if (it == controllers_.end()) return;
    SDL_GameControllerClose(it->second);
    controllers_.erase(it);
}

void DeviceInputFeeder::controllerButton(int32_t, int button, bool down) {
    // These actions last one frame, so a release has nothing to undo. The controller's id is
    // ignored: any pad can trigger them.
    if (!down) return;
    if (button == SDL_CONTROLLER_BUTTON_BACK || button == SDL_CONTROLLER_BUTTON_B)
        backPending_ = true;
    if (button == SDL_CONTROLLER_BUTTON_Y) rescuePending_ = true;
    if (button == SDL_CONTROLLER_BUTTON_START) pausePending_ = true;
    if (button == SDL_CONTROLLER_BUTTON_X) cameraPending_ = true;
}

void DeviceInputFeeder::setHeldAxis(const std::string& name, float value) {
    // Erasing the entry, rather than storing 0, is how beginFrame() notices that an extra axis was
    // let go.
    if (value == 0)
        held_.erase(name);
    else
        held_[name] = std::clamp(value, -1.0f, 1.0f);
}

void DeviceInputFeeder::play(InputScript script) {
    script_ = std::move(script);
    scriptNext_ = 0;
    // Marks the clock as not started; runScript() sets it in the next frame. Keys and axes held by
    // an earlier script are left as they are.
    scriptStart_ = -1;
}

float DeviceInputFeeder::keyboardAxis(const std::string& name) const {
    for (auto& k : keyAxes_)
        if (k.name == name) return k.value;
    return 0;
}

float DeviceInputFeeder::controllerAxis(const std::string& name) const {
    auto read = [](SDL_GameController* gc, SDL_GameControllerAxis a) {
        // SDL's range is -32768 to 32767, so the lowest reading would fall just below -1 without
        // the limit.
        return std::max(-1.0f, float(SDL_GameControllerGetAxis(gc, a)) / 32767.0f);
    };
    float v = 0;
    for (auto& [id, gc] : controllers_) {
        if (name == kHorizontal) {
            v = strongest(v,
                          StickTuning::shape(read(gc, SDL_CONTROLLER_AXIS_LEFTX), sticks.deadZone));
        } else if (name == kVertical) {
            float rt = StickTuning::shape(read(gc, SDL_CONTROLLER_AXIS_TRIGGERRIGHT),
                                          sticks.triggerDeadZone);
            float lt = StickTuning::shape(read(gc, SDL_CONTROLLER_AXIS_TRIGGERLEFT),
                                          sticks.triggerDeadZone);
            // SDL's stick y grows downwards; pushing up is throttle.
            float stick =
                -StickTuning::shape(read(gc, SDL_CONTROLLER_AXIS_RIGHTY), sticks.deadZone);
            // Triggers work against each other, so both fully pulled give 0. The stick replaces
            // their result only when pushed further.
            v = strongest(v, strongest(rt - lt, stick));
        }
    }
    return v;
}

void DeviceInputFeeder::runScript(int64_t nowMicros) {
    if (scriptNext_ >= script_.events.size()) return;
    // The script starts at the beginning of this frame, not its end. With now at 5,016,000 and a
    // frame of 16,000, the start is 5,000,000, and events up to 0.016 s play at once.
    if (scriptStart_ < 0) scriptStart_ = nowMicros - engine_.currentFrameMicros();
    double elapsed = double(nowMicros - scriptStart_) / double(kMicrosPerSecond);
    // Stops at the first event not yet due, so events must be in order of time. The slack absorbs
    // rounding in the division.
    while (scriptNext_ < script_.events.size() &&
           script_.events[scriptNext_].time <= elapsed + 1e-9) {
        const InputScriptEvent& ev = script_.events[scriptNext_++];
        switch (ev.kind) {
            case InputScriptEvent::DeviceAxis:
                setHeldAxis(ev.name, ev.value);
                break;
            case InputScriptEvent::VirtualAxis:
                // Goes straight to the virtual layer, past the ramp and the choice of the
                // strongest source.
                input_->virtualLayer.setAxis(ev.name, ev.value);
                break;
            case InputScriptEvent::KeyDown:
                setKey(scancodeOf(ev.name), true);
                break;
            case InputScriptEvent::KeyUp:
                setKey(scancodeOf(ev.name), false);
                break;
            case InputScriptEvent::Back:
                backPending_ = true;
                break;
            case InputScriptEvent::Rescue:
                rescuePending_ = true;
                break;
            case InputScriptEvent::Pause:
                pausePending_ = true;
                break;
        }
    }
}

void DeviceInputFeeder::beginFrame(Engine& engine) {
    // GameTime still reads the previous frame here; this frame ends at now.
    int64_t frameMicros = engine.currentFrameMicros();
    int64_t now = engine.time().unscaledMicros() + frameMicros;
    runScript(now);
    // Same cap as the game clock: after a long stall a key moves its axis by at most 0.3 at the
    // default rate.
    float dt = toSeconds(std::min(frameMicros, kMaxFrameMicros));
    for (KeyAxis& k : keyAxes_) {
        float target = 0;
        for (int s : k.positive)
            if (keys_.count(s)) target += 1;
        for (int s : k.negative)
            if (keys_.count(s)) target -= 1;
        // Opposite keys cancel to 0. Two keys for one direction add up to 2, which the clamp
        // brings back to 1.
        k.value = ramp.step(k.value, std::clamp(target, -1.0f, 1.0f), dt);
    }
    for (const char* name : {kHorizontal, kVertical}) {
        float v = strongest(keyboardAxis(name), controllerAxis(name));
        if (auto it = held_.find(name); it != held_.end()) v = strongest(v, it->second);
        // Written even when 0, so letting go of everything reaches the game.
        input_->device.setAxis(name, v);
    }
    // Axes other than the two driving ones, held from code, pass straight through.
    for (const std::string& name : extraAxes_)
        if (!held_.count(name)) input_->device.setAxis(name, 0);
    // Axes let go since the last frame have just been set to 0. The set is rebuilt from those
    // still held, so each release is written once.
    extraAxes_.clear();
    for (auto& [name, value] : held_)
        if (name != kHorizontal && name != kVertical) {
            input_->device.setAxis(name, value);
            extraAxes_.insert(name);
        }
    // Each exchange reads and clears the flag together, so a press shows for one frame; several
    // presses between two frames merge into one.
    input_->backDown = std::exchange(backPending_, false);
    input_->rescueDown = std::exchange(rescuePending_, false);
    input_->pauseDown = std::exchange(pausePending_, false);
    input_->cameraDown = std::exchange(cameraPending_, false);
    input_->focusLost = std::exchange(focusPending_, false);
}

}  // namespace lap
