#pragma once
// The start screen's splash, as the promotion loader sees it: the loader hides it when the
// promotion document fails, without knowing the start screen. The "StartSceneManager" on
// "CANVAS" carries it; the loader finds it there.
#include "platform/core/SceneObject.h"

namespace lap {

struct StartSplash {
    virtual ~StartSplash() = default;
    Ref<SceneObject> splashScreen;
};

}  // namespace lap
