#pragma once
// The wheel speed that drives the engine sounds: the wheel's rpm rounded to the nearest
// whole number, exact halves to the even neighbour (2.5 -> 2, 3.5 -> 4), clamped to
// -700..700.
#include <algorithm>
#include <cmath>

namespace lap {

inline float roundHalfToEven(float v) {
    float r = std::round(v);
    if (std::abs(v - std::trunc(v)) == 0.5f) r = 2.0f * std::round(v / 2.0f);
    return r;
}

inline float wheelSpeedRpm(float rpm) { return std::clamp(roundHalfToEven(rpm), -700.0f, 700.0f); }

}  // namespace lap
