#pragma once
// What a race report says about the state a run ends in: each car's place on the circuit
// against its grid slot, the three clocks as the screen shows them, and a hash of every
// bit that decides how the race goes on (poses, velocities, laps, times, records), so two
// runs that should be the same race can be compared to the last bit.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace lap {

class Engine;
class RaceObserver;

struct CarState {
    std::string tag;
    Vec3 position{0.0f};
    Vec3 gridSlot{0.0f};  // where the car was put on the grid
    float speed = 0;      // m/s
    // How far it stands from the road's centre line (m), and how far its nose is turned
    // from the way of the race there, seen from above (degrees, 0 to 180).
    float fromCentre = 0;
    float offHeading = 0;
};
// Every car of the open race scene, the player first. The grid slots are those the
// observer saw the cars on before the first physics step; without an observer, the
// circuit's slots on the road surface.
std::vector<CarState> carStates(Engine& engine, const RaceObserver* observer);

// The race clock's, the lap clock's and the final-time display's texts, each as its three
// texts joined by ":"; empty where a clock is missing.
struct ShownClocks {
    std::string race, lap, final;
};
ShownClocks shownClocks(Engine& engine);

// 64-bit FNV-1a over the bits of every car's pose, velocity, laps, checkpoint and finish,
// of the lap times the observer saw (when there is one), of both clocks and of the
// game state's records.
uint64_t stateHash(Engine& engine, const RaceObserver* observer);
// Sixteen hexadecimal digits.
std::string hashText(uint64_t hash);

}  // namespace lap
