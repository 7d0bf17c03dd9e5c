#pragma once
// What the menus show of the two circuits (circuit numbers 2 and 3): each one's picture,
// name, laps and cars. The main menu's and the loading scene's assets both start with it.
#include <string>

#include "platform/ui/Ui.h"

namespace lap {

struct CircuitCards {
    TexturePtr circuitPicture[2];  // missing: a plain card
    std::string circuitName[2] = {"MILLBROOK PARK", "KESTREL RIDGE"};
    int circuitLaps[2] = {3, 3};
    int circuitCars[2] = {3, 5};

    // The line under a circuit's name: "3 LAPS  ·  5 CARS".
    std::string circuitInfo(int i) const {
        return std::to_string(circuitLaps[i]) + " LAPS  \xC2\xB7  " +
               std::to_string(circuitCars[i]) + " CARS";
    }
};

}  // namespace lap
