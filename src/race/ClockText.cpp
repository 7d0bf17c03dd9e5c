#include "race/ClockText.h"

#include <cmath>
#include <cstdio>

namespace lap {

std::string formatF0(double value) {
    double r = std::round(value);
    if (r == 0) r = 0;  // no "-0"
    // Whole numbers in the long long range print as integers (fast: clocks and the speed
    // readout format every frame); anything larger goes through printf.
    if (std::abs(r) < 9.0e18) return std::to_string(static_cast<long long>(r));
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.0f", r);
    return buf;
}

std::string formatInt(int value) {
    return std::to_string(value);
}

std::string placeLabel(int place) {
    return formatInt(place) + "\u00BA  PLACE";
}

std::string withFrontZero(const std::string& text, int value) {
    return value <= 9 ? "0" + text : text;
}

std::string clockField(int value) {
    return withFrontZero(formatInt(value), value);
}

std::string clockHundredths(float value) {
    std::string text = formatF0(value);
    return value < 10 ? "0" + text : text;
}

}  // namespace lap
