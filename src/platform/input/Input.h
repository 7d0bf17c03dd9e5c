#pragma once
// What the game reads of the player's input: named axes in -1..1 from the devices
// (keyboard, game controller) and, separately, from the virtual input layer (on-screen
// controls, the autopilot); and the back key. The host feeds the device side once per
// frame before the frame runs; the virtual layer is set by whoever drives it.
#include <string>
#include <string_view>
#include <unordered_map>

namespace lap {

class AxisSet {
public:
    float axis(std::string_view name) const {
        auto it = values_.find(std::string(name));
        return it == values_.end() ? 0.0f : it->second;
    }
    void setAxis(std::string_view name, float value) {
        values_[std::string(name)] = value < -1 ? -1 : value > 1 ? 1 : value;
    }
    void clear() { values_.clear(); }

private:
    std::unordered_map<std::string, float> values_;
};

// The engine service (Engine::service<Input>()).
class Input {
public:
    // Device axes ("Horizontal", "Vertical"), 0 when idle.
    float deviceAxis(std::string_view name) const { return device.axis(name); }
    // Virtual-layer axes, 0 when idle.
    float virtualAxis(std::string_view name) const { return virtualLayer.axis(name); }
    // The back key (Escape, a controller's Back or B) went down in this frame.
    bool backKeyDown() const { return backDown; }

    AxisSet device;
    AxisSet virtualLayer;
    bool backDown = false;
    // Race keys, each true for the one frame its key or button went down: rescue (R, the
    // controller's Y), pause (P, Start), camera (C, X).
    bool rescueDown = false;
    bool pauseDown = false;
    bool cameraDown = false;
    // The window lost the focus or was minimised in this frame.
    bool focusLost = false;
};

}  // namespace lap
