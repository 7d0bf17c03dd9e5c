#include "screens/CarSelectionShow.h"

#include "state/GameManager.h"

namespace lap {

void CarSelectionShow::visitRefs(RefRemap& remap) {
    remap(carModel01);
    remap(carModel02);
    remap(carModel03);
}

void CarSelectionShow::showSelected() {
    int car = GameManager::GM->carSelected;
    // Any other number leaves the preview as it is.
    if (car < 0 || car > 2) return;
    carModel01->setActive(car == 0);
    carModel02->setActive(car == 1);
    carModel03->setActive(car == 2);
}

void CarSelectionShow::onEnable() {
    showSelected();
}

void CarSelectionShow::update() {
    // A panel without preview models has nothing to show.
    if (!carModel01 && !carModel02 && !carModel03) return;
    showSelected();
}

void CarSelectionShow::onDisable() {
    carModel01->setActive(false);
    carModel02->setActive(false);
    carModel03->setActive(false);
}

}  // namespace lap
