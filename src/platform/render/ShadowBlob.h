#pragma once
// A soft dark patch under a car, in its object's own horizontal plane: it keeps a car on
// the ground at every quality level (with the shadow map on, it reads as contact shade).
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace lap {

class ShadowBlob : public Cloneable<ShadowBlob> {
public:
    Vec2 size{2.2f, 4.6f};  // across (x) and along (z), metres
    float height = 0.02f;   // above the object's origin, along its up axis
    float opacity = 0.55f;  // with no shadow map; about half of it when there is one
};

}  // namespace lap
