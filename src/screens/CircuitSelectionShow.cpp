/*
 * Keeps the circuit preview in step with the game state by reading the chosen number again on
 * enable and on each update, so a changed choice needs no notification.
 */
#include "screens/CircuitSelectionShow.h"

#include "state/GameManager.h"
#include "state/SceneContract.h"

namespace lap {

void CircuitSelectionShow::visitRefs(RefRemap& remap) {
    remap(circuitImage01);
    remap(circuitImage02);
}

// Any other number leaves both images as they were.
void CircuitSelectionShow::showSelected() {
    int circuit = GameManager::GM->circuitSelected;
    if (circuit == contract::kCircuit01) {
        circuitImage01->setActive(true);
        circuitImage02->setActive(false);
    } else if (circuit == contract::kCircuit02) {
        circuitImage01->setActive(false);
        circuitImage02->setActive(true);
    }
}

void CircuitSelectionShow::onEnable() {
    showSelected();
}
void CircuitSelectionShow::update() {
    showSelected();
}

}  // namespace lap
