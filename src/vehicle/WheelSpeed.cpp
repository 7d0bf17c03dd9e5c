#include "vehicle/WheelSpeed.h"

#include <algorithm>
#include <cmath>

namespace lap {

float roundHalfEven(float value) {
    // The tie rule by hand, independent of the floating-point rounding mode.
    float down = std::floor(value);
    float diff = value - down;
    if (diff < 0.5f) return down;
    if (diff > 0.5f) return down + 1.0f;
    return std::fmod(down, 2.0f) == 0.0f ? down : down + 1.0f;
}

float wheelRpmFromRotation(float rpm) {
    return std::clamp(roundHalfEven(rpm), -700.0f, 700.0f);
}

}  // namespace lap
