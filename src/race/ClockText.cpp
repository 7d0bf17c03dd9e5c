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

ClockTriple clockTriple(int minutes, int seconds, float hundredths) {
    ClockTriple t{minutes, seconds, int(std::round(hundredths))};
    if (t.hundredths >= 100) {
        t.hundredths -= 100;
        ++t.seconds;
    }
    if (t.seconds >= 60) {
        t.seconds -= 60;
        ++t.minutes;
    }
    return t;
}

std::array<std::string, 3> clockTexts(const ClockTriple& t, bool frontZeros) {
    if (!frontZeros) return {formatInt(t.minutes), formatInt(t.seconds), formatInt(t.hundredths)};
    return {clockField(t.minutes), clockField(t.seconds), clockField(t.hundredths)};
}

}  // namespace lap
