#pragma once
// Fades a button's canvas group while it is inert (the pause and camera buttons during
// the countdown), so the player sees they cannot be pressed yet. The game decides only
// interactable and blocks-input of these groups; their alpha is this component's.
#include "platform/core/SceneObject.h"

namespace lap {

class DimWhenInert : public Cloneable<DimWhenInert> {
public:
    float inertAlpha = 0.4f;

    void lateUpdate() override;
};

}  // namespace lap
