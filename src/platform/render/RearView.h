#pragma once
// A rear-view mirror's camera. While one is active and enabled, and the quality level
// affords it, the renderer draws what it sees (along its object's forward axis) into a
// small picture before the frame, and every SurfaceKind::Mirror surface shows that
// picture; otherwise those surfaces show a still sky over ground. A mirror's uvs run
// from right to left, so the picture reads as a mirror does.
#include "platform/core/Component.h"

namespace lap {

class RearView : public Cloneable<RearView> {
public:
    float fieldOfView = 16.0f;  // vertical, degrees
    float aspect = 4.0f;        // width over height of the glass
    float nearClip = 2.5f;      // past the car's own body
    float farClip = 250.0f;     // the quality level's mirror range may be shorter
};

}  // namespace lap
