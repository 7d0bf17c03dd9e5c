#pragma once
// Hands SDL's events to the interface (mouse, fingers, menu keys, the controller's d-pad
// and A) and to the device input (keys, controllers, the back key). The window host calls
// it with every event; the one-line hookup is
//     host.addEventListener([&](const SDL_Event& e) { router.handle(e); });
// Mouse and window coordinates are scaled to framebuffer pixels (high-density screens);
// touches SDL turned into mouse events, and mouse clicks it turned into touches, are
// dropped so nothing is pressed twice.
#include <cstdint>

union SDL_Event;

namespace lap {

class DeviceInputFeeder;
class UiSystem;

class SdlEventRouter {
public:
    // Either side may be null (a tool without an interface, a test of one side).
    SdlEventRouter(UiSystem* ui, DeviceInputFeeder* devices) : ui_(ui), devices_(devices) {}

    // True when the event was one it used.
    bool handle(const SDL_Event& e);

private:
    // One handler per kind of event; each returns what handle returns.
    bool mouseButton(const SDL_Event& e);
    bool mouseMotion(const SDL_Event& e);
    bool finger(const SDL_Event& e);
    bool key(const SDL_Event& e);
    bool controllerButton(const SDL_Event& e);
    bool window(const SDL_Event& e);
    // Window coordinates to framebuffer pixels for the window the event names.
    void toFramebuffer(uint32_t windowId, float& x, float& y) const;
    UiSystem* ui_;
    DeviceInputFeeder* devices_;
};

}  // namespace lap
