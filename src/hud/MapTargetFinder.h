#pragma once
// Points a minimap at the player's car once the race has created it: the car is made at
// the scene's first activation, after the map was assembled.
#include "platform/core/SceneObject.h"

namespace lap {

class MiniMapGUI;

class MapTargetFinder : public Cloneable<MapTargetFinder> {
public:
    Ref<MiniMapGUI> map;
    void update() override;
    void visitRefs(RefRemap& r) override { r(map); }
};

}  // namespace lap
