/*
 * Turns four held flags into two axis values in the Input service. A bound button calls setHeld,
 * which stores the flag and lets apply work out both axes and write them through setAxes; without
 * an Input service nothing is written.
 */
#include "platform/input/VirtualControls.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/ui/Ui.h"

namespace lap {

Input* VirtualControls::input() const {
    return engine().service<Input>();
}

void VirtualControls::setHeld(Control c, bool down) {
    // A repeated state writes nothing, so values given to setAxes are not overwritten by it.
    if (held_[c] == down) return;
    held_[c] = down;
    apply();
}

void VirtualControls::releaseAll() {
    // The axes are checked as well as the flags because setAxes can move them with no flag held.
    bool any = held_[0] || held_[1] || held_[2] || held_[3];
    for (bool& h : held_) h = false;
    if (Input* in = input();
        in && (any || in->virtualAxis("Horizontal") != 0 || in->virtualAxis("Vertical") != 0))
        apply();
}

void VirtualControls::setAxes(float horizontal, float vertical) {
    if (Input* in = input()) {
        in->virtualLayer.setAxis("Horizontal", horizontal);
        in->virtualLayer.setAxis("Vertical", vertical);
    }
}

void VirtualControls::apply() {
    auto v = [this](Control c) { return held_[c] ? 1.0f : 0.0f; };
    setAxes(v(SteerRight) - v(SteerLeft), v(Accelerate) - v(Brake));
}

void VirtualControls::bind(Button* steerLeft, Button* steerRight, Button* accelerate,
                           Button* brake) {
    Ref<VirtualControls> self(this);
    auto hook = [&](Button* b, Control c) {
        if (!b) return;
        b->onHold = [self, c](bool down) {
            if (VirtualControls* v = self.get()) v->setHeld(c, down);
        };
    };
    hook(steerLeft, SteerLeft);
    hook(steerRight, SteerRight);
    hook(accelerate, Accelerate);
    hook(brake, Brake);
}

}  // namespace lap
