#pragma once
// The race clocks' text format, shared by the clocks, the final-time display, the record
// displays and the stored records: minutes, seconds and hundredths in three separate
// texts, each with a "0" in front below 10. Every time the game shows or stores goes
// through clockTriple, so the panel, the menu and the store never disagree on a digit.
#include <array>
#include <string>

namespace lap {

// A time as minutes, seconds within the minute (0-59) and hundredths (0-99).
struct ClockTriple {
    int minutes = 0;
    int seconds = 0;
    int hundredths = 0;
    bool operator==(const ClockTriple&) const = default;
};
// A clock's numbers as shown: the hundredths rounded to the nearest whole one, halves
// away from zero; a full hundred carries into the seconds and sixty seconds into the
// minutes (5 s + 99.6 hundredths is 0 6 0, never "100").
ClockTriple clockTriple(int minutes, int seconds, float hundredths);
// The three texts of a triple, with the front "0"s or (a frozen race clock) without.
std::array<std::string, 3> clockTexts(const ClockTriple& t, bool frontZeros = true);

// A number rounded to a whole number, halves away from zero, no group separators
// (87.4 -> "87", 87.5 -> "88", 99.6 -> "100").
std::string formatF0(double value);
// A whole number as decimal text.
std::string formatInt(int value);

// Minutes or seconds: "0" in front when the value is 9 or less ("05", "10", "100").
std::string clockField(int value);
// A final place as the race screen and the records show it: 1 -> "1º  PLACE".
std::string placeLabel(int place);
// Puts "0" in front of an already formatted text when the number it shows is 9 or less.
std::string withFrontZero(const std::string& text, int value);

}  // namespace lap
