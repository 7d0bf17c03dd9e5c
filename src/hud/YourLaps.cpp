/*
 * Rewrites the result rows on every update from the goal's lap list, after one pass has picked the
 * lap to mark and the lap to colour.
 */
#include "hud/YourLaps.h"

#include "race/ClockText.h"
#include "race/Goal.h"

namespace lap {

namespace {
// One integer makes laps comparable: 1:05:32 gives (60 + 5) * 100 + 32 = 6532.
int hundredthsOf(const ClockTriple& t) {
    return (t.minutes * 60 + t.seconds) * 100 + t.hundredths;
}
}  // namespace

void YourLaps::update() {
    if (!goal) return;
    const std::vector<Goal::PlayerLap>& laps = goal->playerLaps();
    // Only the last lap that set a record still holds it; the fastest lap is coloured.
    size_t standing = laps.size(), fastest = laps.size();
    for (size_t i = 0; i < laps.size(); ++i) {
        // Later records overwrite earlier ones here, while the strict comparison below keeps the
        // earlier of two equally fast laps.
        if (laps[i].newBest) standing = i;
        if (fastest == laps.size() ||
            hundredthsOf(laps[i].shown) < hundredthsOf(laps[fastest].shown))
            fastest = i;
    }
    for (size_t i = 0; i < times.size(); ++i) {
        Text* t = times[i].get();
        if (!t) continue;
        if (i < laps.size()) {
            auto digits = clockTexts(laps[i].shown);
            t->text = digits[0] + ":" + digits[1] + ":" + digits[2];
        } else {
            t->text = "--:--:--";
        }
        t->color = i == fastest ? fastestColor : timeColor;
        if (i < marks.size() && marks[i]) marks[i]->text = i == standing ? "NEW BEST" : "";
    }
}

void YourLaps::visitRefs(RefRemap& r) {
    r(goal);
    r(times);
    r(marks);
}

}  // namespace lap
