/*
 * Both events pass the selected circuit's finished-race count and best place to placeText and
 * write the result to the text beside this component. With neither circuit selected, that text
 * stays as it was.
 */
#include "race/CircuitPosition.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Ui.h"
#include "race/CircuitRecords.h"
#include "race/ClockText.h"
#include "state/RecordKeys.h"

namespace lap {

namespace {
Text& ownText(const Component& c) {
    return *require(c.getComponent<Text>(), "text element of the place display");
}
}  // namespace

std::string CircuitPosition::placeText(int finishedRaces, int place) {
    // The count alone decides, whatever the place says: (0, 3) gives the dashes, (2, 3) gives "3º
    // PLACE".
    if (finishedRaces == 0) return "- - - - - -";
    return placeLabel(place);
}

void CircuitPosition::onEnable() {
    const GameManager& g = *GameManager::GM;
    const CircuitRecordFields* r = selectedCircuitRecords(g);
    if (!r) return;
    Text& text = ownText(*this);
    const SettingsStore& store = *require(engine().service<SettingsStore>(), "settings store");
    // The pointer to member that names the field in the game state also yields its store key, so
    // both events speak of the same record.
    text.text = placeText(g.*r->finishedRaces, store.getInt(records::recordKey(r->bestPlace), 0));
}

void CircuitPosition::update() {
    const GameManager& g = *GameManager::GM;
    if (const CircuitRecordFields* r = selectedCircuitRecords(g))
        ownText(*this).text = placeText(g.*r->finishedRaces, g.*r->bestPlace);
}

}  // namespace lap
