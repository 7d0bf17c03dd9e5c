#pragma once
// The best final place on the selected circuit ("1º  PLACE"), written to the text on its
// own object when shown and every frame; "- - - - - -" while no race has been finished
// there. When shown it reads the place from the settings store, every frame from the game
// state: the finish line writes every change to both at once.
#include <string>

#include "platform/core/Component.h"

namespace lap {

class CircuitPosition : public Cloneable<CircuitPosition> {
public:
    void onEnable() override;
    void update() override;

    // The place display's text for a finished-race counter and a place.
    static std::string placeText(int finishedRaces, int place);
};

}  // namespace lap
