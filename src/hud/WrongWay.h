#pragma once
// The "WRONG WAY" sign: shown once the player's car has driven against the race for
// `showAfter` seconds, gone again after `hideAfter` seconds the right way or standing.
// It switches the sign's object on and off, so it sits on another, always active one.
#include <functional>

#include "platform/core/SceneObject.h"

namespace lap {

class WrongWay : public Cloneable<WrongWay> {
public:
    Ref<SceneObject> sign;
    std::function<Vec3(const Vec3&)> raceDirectionAt;  // the way of the race at a position
    float showAfter = 1.0f;
    float hideAfter = 0.3f;
    float minSpeed = 1.5f;  // m/s: slower than this is not driving either way

    bool shown() const { return shown_; }
    void lateUpdate() override;
    void visitRefs(RefRemap& r) override { r(sign); }

private:
    bool shown_ = false;
    float against_ = 0, along_ = 0;
};

}  // namespace lap
