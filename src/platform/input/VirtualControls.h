#pragma once
// The virtual input layer's on-screen driving controls: four held flags (steer left,
// steer right, accelerate, brake) give the virtual axes "Horizontal" (right - left) and
// "Vertical" (accelerate - brake) of the Input service, at once and without a ramp, like
// the pedals of a touch racing game. Buttons bound with bind() set the flags while a
// finger or the mouse holds them; code (the autopilot, a test) can set them too, or set
// the two axes to any value in between with setAxes(). When the controls go away (the
// object is disabled or destroyed), the axes they drive return to 0.
#include "platform/core/Component.h"

namespace lap {

class Button;
class Input;

class VirtualControls : public Cloneable<VirtualControls> {
public:
    enum Control { SteerLeft = 0, SteerRight, Accelerate, Brake };

    void setHeld(Control c, bool down);
    bool held(Control c) const { return held_[c]; }
    void releaseAll();
    void setAxes(float horizontal, float vertical);

    // Points the buttons' hold reports at this component (null buttons are skipped). A
    // button that outlives the controls then does nothing.
    void bind(Button* steerLeft, Button* steerRight, Button* accelerate, Button* brake);

    void onDisable() override { releaseAll(); }

private:
    void apply();
    Input* input() const;
    bool held_[4] = {false, false, false, false};
};

}  // namespace lap
