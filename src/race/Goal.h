#pragma once
// The finish line. A car whose next checkpoint is the last of its list completes a lap
// here; an opponent's last lap stops it and counts it as arrived; the player's last lap
// ends the race: place, result texts, records, final time and the result panel.
#include <vector>

#include "platform/core/SceneObject.h"
#include "race/ClockText.h"
#include "race/RaceEndMenu.h"

namespace lap {

class ScenePlayManager;
class LapTimer;

class Goal : public Cloneable<Goal> {
public:
    Ref<RaceEndMenu> menuManager;

    void onTriggerEnter(Collider& other) override;
    void visitRefs(RefRemap& r) override;

    Sequence ShowIntersticialRaceEnd();

    // The result texts of a final place (1..5): headline, place, replay label.
    struct ResultTexts {
        const char* winOrLose;
        std::string finalPosition;
        const char* retryOrRestart;
    };
    static ResultTexts resultTexts(int place);

    // The player's laps of this race as the lap clock showed them at the line, and
    // whether each one became the circuit's best lap.
    struct PlayerLap {
        ClockTriple shown;
        bool newBest = false;
    };
    const std::vector<PlayerLap>& playerLaps() const { return playerLaps_; }

private:
    void carLap(ScenePlayManager& spm, int slot);
    void playerLastLap(ScenePlayManager& spm);
    bool lapBookkeeping();  // true when the lap is a new best
    void finalPlace(ScenePlayManager& spm);
    void bestRaceTime();
    void finalTimeDisplay();

    std::vector<PlayerLap> playerLaps_;
};

}  // namespace lap
