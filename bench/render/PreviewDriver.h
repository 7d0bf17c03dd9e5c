#pragma once
// Drives a preview car round the preview track at a steady speed: places the body on the
// centre line (with a lateral offset), spins the wheels by the distance covered and steers
// the front ones into the bends, as the game's wheel colliders would pose them.
#include "PreviewTrack.h"
#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace lap::preview {

class PreviewDriver : public Cloneable<PreviewDriver> {
public:
    PreviewTrack track;
    float distance = 0;   // along the centre line
    float offset = 0;     // to the right of the centre line
    float speed = 16.0f;  // metres per second
    float wheelRadius = 0.34f;
    Ref<Transform> wheels[4];  // front left, front right, rear left, rear right

    void update() override;
    // Places the car for the current distance (also used when building the scene).
    void pose();

private:
    float wheelTurn_ = 0;  // degrees
};

// Follows a target from behind and above, looking a little ahead of it.
class PreviewChaseCamera : public Cloneable<PreviewChaseCamera> {
public:
    Ref<Transform> target;
    Vec3 offset{0, 2.6f, -6.8f};  // in the target's frame
    float lookAhead = 6.0f;

    void lateUpdate() override;
};

}  // namespace lap::preview
