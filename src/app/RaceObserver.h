#pragma once
// Watches a race for the report of a scripted run: lap times, arrivals, the final place,
// and whether every car keeps racing (no car stuck for 30 s, none off the circuit).
// Added to a race scene by the runner; the game itself never has one.
#include <string>
#include <vector>

#include "platform/core/SceneObject.h"

namespace lap {

struct CircuitGeometry;
class ScenePlayManager;
struct SlotFields;

class RaceObserver : public Cloneable<RaceObserver> {
public:
    const CircuitGeometry* geometry = nullptr;  // for the on-circuit test; may be null
    float stuckLimitSeconds = 30;
    float offCircuitLimitSeconds = 5;

    void fixedUpdate() override;
    // Takes every car's laps and arrival from the standings once more: the step that ends
    // a run can end it before this observer's own step sees the last crossings.
    void closeStandings(ScenePlayManager& spm);

    struct CarRecord {
        std::string tag;
        float laps = 0;
        bool finished = false;
        int arrival = 0;                // 1 = first across the line on the last lap; 0 = not yet
        std::vector<float> clockAtLap;  // race-clock reading as each lap was completed
        float stuckFor = 0, offFor = 0;
        Vec3 lastPosition{0.0f};
        Vec3 gridSlot{0.0f};  // where the car stood when the observer first saw it
    };
    std::vector<CarRecord> cars;        // slot order: the player first
    std::vector<float> raceClockAtLap;  // race-clock reading at each of the player's laps
    bool raceStarted = false;
    std::string failure;  // set once a car is stuck or off the circuit
    int arrivals = 0;

private:
    void takeStanding(CarRecord& c, const SlotFields& f);
};

}  // namespace lap
