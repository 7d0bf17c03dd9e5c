#include "race/CircuitPosition.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Ui.h"
#include "race/ClockText.h"
#include "state/GameManager.h"
#include "state/SceneContract.h"

namespace lap {

namespace {
Text& ownText(const Component& c) {
    return *require(c.getComponent<Text>(), "text element of the place display");
}
}  // namespace

std::string CircuitPosition::placeText(int finishedRaces, int place) {
    if (finishedRaces == 0) return "- - - - - -";
    return formatInt(place) + "\u00BA  PLACE";
}

void CircuitPosition::onEnable() {
    const GameManager& g = *GameManager::GM;
    const char* key;
    int finished;
    if (g.circuitSelected == contract::kCircuit01) {
        key = "PlayerPosition_Race01";
        finished = g.hasEndedRace01ATime;
    } else if (g.circuitSelected == contract::kCircuit02) {
        key = "PlayerPosition_Race02";
        finished = g.hasEndedRace02ATime;
    } else {
        return;
    }
    Text& text = ownText(*this);
    const SettingsStore& store = *require(engine().service<SettingsStore>(), "settings store");
    text.text = placeText(finished, store.getInt(key, 0));
}

void CircuitPosition::update() {
    const GameManager& g = *GameManager::GM;
    if (g.circuitSelected == contract::kCircuit01)
        ownText(*this).text = placeText(g.hasEndedRace01ATime, g.playerPositionRace01);
    else if (g.circuitSelected == contract::kCircuit02)
        ownText(*this).text = placeText(g.hasEndedRace02ATime, g.playerPositionRace02);
}

}  // namespace lap
