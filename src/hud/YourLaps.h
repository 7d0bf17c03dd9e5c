#pragma once
// "YOUR LAPS" on the result panel: the player's lap times of this race, one row a lap as
// the lap clock showed it at the line, with "NEW BEST" beside the lap that stands as the
// circuit's best lap after the race (if this race set it). Rows beyond the laps driven
// read "--:--:--".
#include "platform/core/SceneObject.h"
#include "platform/ui/Ui.h"

namespace lap {

class Goal;

class YourLaps : public Cloneable<YourLaps> {
public:
    Ref<Goal> goal;
    RefList<Text> times;  // one a lap, in order
    RefList<Text> marks;  // beside each time: "NEW BEST" or empty
    Color timeColor{1, 1, 1, 1};
    Color fastestColor{1, 1, 1, 1};  // the race's fastest lap

    void update() override;
    void visitRefs(RefRemap& r) override;
};

}  // namespace lap
