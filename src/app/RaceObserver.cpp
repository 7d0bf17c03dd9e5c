/*
 * Follows the cars one physics step at a time: copies lap counts and winner flags from the
 * standings, stamps new laps with the race clock, and times how long a car stands still or is off
 * the circuit. The first car over a limit fills the failure text, which ends the position tests
 * but not the copying of standings.
 */
#include "app/RaceObserver.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "race/RaceTimer.h"
#include "race/ScenePlayManager.h"
#include "race/Slots.h"
#include "scenes/circuit/CircuitGeometry.h"
#include "state/SceneContract.h"

namespace lap {

// The arrival number is given once, when the winner flag is first seen, so repeated calls are
// harmless to it. Cars first seen in the same pass are numbered in slot order.
void RaceObserver::takeStanding(CarRecord& c, const SlotFields& f) {
    c.laps = *f.lapCount;
    if (*f.carWinner && !c.finished) {
        c.finished = true;
        c.arrival = ++arrivals;
    }
}

void RaceObserver::closeStandings(ScenePlayManager& spm) {
    for (size_t i = 0; i < cars.size(); ++i) takeStanding(cars[i], slotFields(spm, int(i) + 1));
}

void RaceObserver::fixedUpdate() {
    SceneObject* env = find(contract::kEnvironment);
    ScenePlayManager* spm = env ? env->getComponent<ScenePlayManager>() : nullptr;
    if (!spm) return;
    if (cars.empty()) {
        for (int slot = 1; slot <= 5; ++slot)
            if (SceneObject* car = findWithTag(contract::kCarTags[slot - 1])) {
                CarRecord& c = cars.emplace_back();
                c.tag = contract::kCarTags[slot - 1];
                c.gridSlot = car->transform().position();
            }
    }
    if (!spm->blockAction) raceStarted = true;
    SceneObject* clockObject = find(contract::kTimerTotal);
    RaceTimer* clock = clockObject ? clockObject->getComponent<RaceTimer>() : nullptr;
    float dt = time().fixedDeltaTime();
    for (size_t i = 0; i < cars.size(); ++i) {
        CarRecord& c = cars[i];
        SlotFields f = slotFields(*spm, int(i) + 1);
        // Must run before takeStanding overwrites c.laps, since the difference is the number of
        // new laps: going from 1 to 2 stores one reading.
        if (*f.lapCount > c.laps && clock)
            for (float l = c.laps; l < *f.lapCount; l += 1) {
                c.clockAtLap.push_back(clock->t);
                if (i == 0) raceClockAtLap.push_back(clock->t);
            }
        takeStanding(c, f);
        SceneObject* car = findWithTag(c.tag);
        // A finished car may stand still without counting as stuck, and the first failure is kept.
        if (!car || !raceStarted || c.finished || !failure.empty()) continue;
        Vec3 p = car->transform().position();
        if (log::level() <= log::Level::Debug && time().physicsSteps() % 250 == 0) {
            char line[160];
            float along = geometry ? geometry->distanceAlong(p) : 0;
            std::snprintf(line, sizeof line, "race %.0f s: %s lap %.0f at %.0f m, %.1f m/s",
                          time().time(), c.tag.c_str(), c.laps, along,
                          glm::distance(p, c.lastPosition) / dt);
            log::debug(line);
        }
        float moved = glm::distance(p, c.lastPosition);
        c.lastPosition = p;
        // Slower than 1 m/s counts as standing: under 2 cm in a step of 0.02 s. One faster step
        // resets the count.
        c.stuckFor = moved < 1.0f * dt ? c.stuckFor + dt : 0;
        // Where the car is on the circuit, twice a second: leaving it takes longer than that.
        if (time().physicsSteps() % 25 == 0) {
            bool off = p.y < -50 || (geometry && !geometry->isOnCircuit(p));
            // With steps of 0.02 s each test adds 0.5 s, so the default limit takes about ten
            // tests in a row; one test back on the circuit resets it.
            c.offFor = off ? c.offFor + 25 * dt : 0;
        }
        if (c.stuckFor < stuckLimitSeconds && c.offFor < offCircuitLimitSeconds) continue;
        // Only a failing car's position is ever written out.
        char where[96];
        std::snprintf(where, sizeof where, " at (%.1f, %.1f, %.1f)", p.x, p.y, p.z);
        if (c.stuckFor >= stuckLimitSeconds)
            failure = c.tag + " has been stuck for " + std::to_string(int(stuckLimitSeconds)) +
                      " s" + where;
        else
            failure = c.tag + " left the circuit" + where;
    }
}

}  // namespace lap
