/*
 * Sorts SDL events by type in handle and passes each to the handler for its kind, which turns it
 * into calls on the interface, the device input or both. Pointer events go to the interface alone,
 * in framebuffer pixels; keys and controller buttons go to the device input first and then, for
 * menu moves and confirming, to the interface. Losing the focus is told to both sides, so that
 * nothing stays held.
 */
#include "platform/input/SdlEventRouter.h"

#include <SDL.h>

#include "platform/input/DeviceInputFeeder.h"
#include "platform/ui/UiSystem.h"

namespace lap {

// Scales x and y in place by drawable size over window size: with a 1280x720 window drawn at
// 2560x1440, a click at 100,50 becomes 200,100. An unknown window or a size of 0 leaves them as
// they are, which also keeps the division from meeting a zero.
void SdlEventRouter::toFramebuffer(Uint32 windowId, float& x, float& y) const {
    SDL_Window* w = SDL_GetWindowFromID(windowId);
    if (!w) return;
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(w, &ww, &wh);
    SDL_GL_GetDrawableSize(w, &dw, &dh);
    if (ww > 0 && wh > 0 && dw > 0 && dh > 0) {
        x *= float(dw) / float(ww);
        y *= float(dh) / float(wh);
    }
}

bool SdlEventRouter::mouseButton(const SDL_Event& e) {
    if (!ui_ || e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
        return false;
    float x = float(e.button.x), y = float(e.button.y);
    toFramebuffer(e.button.windowID, x, y);
    if (e.type == SDL_MOUSEBUTTONDOWN)
        ui_->pointerDown(UiSystem::kMousePointer, x, y);
    else
        ui_->pointerUp(UiSystem::kMousePointer, x, y);
    return true;
}

bool SdlEventRouter::mouseMotion(const SDL_Event& e) {
    if (!ui_ || e.motion.which == SDL_TOUCH_MOUSEID) return false;
    float x = float(e.motion.x), y = float(e.motion.y);
    toFramebuffer(e.motion.windowID, x, y);
    ui_->pointerMove(UiSystem::kMousePointer, x, y);
    return true;
}

// A fraction times the framebuffer size gives pixels without toFramebuffer: 0.5 of a width of 1920
// is 960. The interface's size must therefore be current, which window sees to on a resize.
bool SdlEventRouter::finger(const SDL_Event& e) {
    if (!ui_ || e.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
    // Finger positions are fractions of the window.
    float x = e.tfinger.x * float(ui_->framebufferWidth());
    float y = e.tfinger.y * float(ui_->framebufferHeight());
    // Finger ids are only unique per touch device.
    int64_t id = int64_t(e.tfinger.fingerId) ^ (int64_t(e.tfinger.touchId) << 32);
    if (e.type == SDL_FINGERDOWN)
        ui_->pointerDown(id, x, y);
    else if (e.type == SDL_FINGERUP)
        ui_->pointerUp(id, x, y);
    else
        ui_->pointerMove(id, x, y);
    return true;
}

bool SdlEventRouter::key(const SDL_Event& e) {
    bool down = e.type == SDL_KEYDOWN;
    SDL_Scancode sc = e.key.keysym.scancode;
    // Repeats are kept from the device side, which hears of a held key once; the menu code below
    // still gets them.
    if (devices_ && !e.key.repeat) devices_->setKey(sc, down);
    if (!ui_) return true;
    if (down) {
        // Held arrows repeat through a menu, as people expect.
        if (sc == SDL_SCANCODE_UP)
            ui_->navigate(0, 1);
        else if (sc == SDL_SCANCODE_DOWN)
            ui_->navigate(0, -1);
        else if (sc == SDL_SCANCODE_LEFT)
            ui_->navigate(-1, 0);
        else if (sc == SDL_SCANCODE_RIGHT)
            ui_->navigate(1, 0);
    }
    if (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) {
        // A held Enter must not confirm again and again, so repeats are dropped here although the
        // arrows above use them.
        if (down && !e.key.repeat)
            ui_->submitDown();
        else if (!down)
            ui_->submitUp();
    }
    return true;
}

bool SdlEventRouter::controllerButton(const SDL_Event& e) {
    bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
    auto button = SDL_GameControllerButton(e.cbutton.button);
    // The device side gets every button, the d-pad and A included, whatever the interface then
    // does with it.
    if (devices_) devices_->controllerButton(e.cbutton.which, button, down);
    if (!ui_) return true;
    if (down) {
        if (button == SDL_CONTROLLER_BUTTON_DPAD_UP)
            ui_->navigate(0, 1);
        else if (button == SDL_CONTROLLER_BUTTON_DPAD_DOWN)
            ui_->navigate(0, -1);
        else if (button == SDL_CONTROLLER_BUTTON_DPAD_LEFT)
            ui_->navigate(-1, 0);
        else if (button == SDL_CONTROLLER_BUTTON_DPAD_RIGHT)
            ui_->navigate(1, 0);
    }
    if (button == SDL_CONTROLLER_BUTTON_A) {
        if (down)
            ui_->submitDown();
        else
            ui_->submitUp();
    }
    return true;
}

bool SdlEventRouter::window(const SDL_Event& e) {
    if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
        e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
        // Keys released while another window has the focus never reach us.
        if (devices_) devices_->windowFocusLost();
        if (ui_) ui_->releaseAll();
        return true;
    }
    if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && ui_) {
        if (SDL_Window* w = SDL_GetWindowFromID(e.window.windowID)) {
            // The zeros stand if the query writes nothing, and the window size is then used
            // instead.
            int dw = 0, dh = 0;
            SDL_GL_GetDrawableSize(w, &dw, &dh);
            if (dw <= 0 || dh <= 0) SDL_GetWindowSize(w, &dw, &dh);
            ui_->setFramebufferSize(dw, dh);
        }
        return true;
    }
    return false;
}

bool SdlEventRouter::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return mouseButton(e);
        case SDL_MOUSEMOTION:
            return mouseMotion(e);
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            return finger(e);
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            return key(e);
        case SDL_CONTROLLERDEVICEADDED:
            // For an added controller SDL gives a device index, for a removed one an instance id,
            // so the two values are not interchangeable.
            if (devices_) devices_->openController(e.cdevice.which);
            return devices_ != nullptr;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (devices_) devices_->closeController(e.cdevice.which);
            return devices_ != nullptr;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            return controllerButton(e);
        case SDL_WINDOWEVENT:
            return window(e);
        // Other types, stick movement (SDL_CONTROLLERAXISMOTION) among them, are reported as
        // unused.
        default:
            return false;
    }
}

}  // namespace lap
