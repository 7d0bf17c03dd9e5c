#pragma once
// The race clocks' text format, shared by the clocks, the final-time display and the
// record displays: minutes, seconds and hundredths in three separate texts, each with a
// "0" in front below 10, and the hundredths printed as a whole number ("f0").
#include <string>

namespace lap {

// A number rounded to a whole number, halves away from zero, no group separators
// (87.4 -> "87", 87.5 -> "88", 99.6 -> "100").
std::string formatF0(double value);
// A whole number as decimal text.
std::string formatInt(int value);

// Minutes or seconds: "0" in front when the value is 9 or less ("05", "10", "100").
std::string clockField(int value);
// Hundredths: "f0", with "0" in front when the unrounded value is below 10 (9.6 -> "010").
std::string clockHundredths(float value);
// A final place as the race screen and the records show it: 1 -> "1º  PLACE".
std::string placeLabel(int place);
// Puts "0" in front of an already formatted text when the number it shows is 9 or less.
std::string withFrontZero(const std::string& text, int value);

}  // namespace lap
