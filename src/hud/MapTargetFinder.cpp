/*
 * Looks for the player's car only while the map has no target, so one already set is kept.
 */
#include "hud/MapTargetFinder.h"

#include "hud/MiniMapGUI.h"
#include "platform/core/Engine.h"
#include "state/SceneContract.h"

namespace lap {

void MapTargetFinder::update() {
    MiniMapGUI& m = *map;
    if (m.target) return;
    if (SceneObject* car = findWithTag(contract::kTagPlayer)) m.target = &car->transform();
}

}  // namespace lap
