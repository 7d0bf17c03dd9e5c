#pragma once
// A minimap marker: an interface rectangle with an image below a MiniMapGUI. After every
// frame's updates it places itself at its car's map position (kept inside the map's
// circle if asked), scales with the map's zoom and turns to show the car's heading. The
// player's marker follows the car tagged "Player" and takes the chosen car's colour.
#include "platform/core/SceneObject.h"

namespace lap {

class MiniMapGUI;
class RectTransform;

class BlipGUI : public Cloneable<BlipGUI> {
public:
    Ref<Transform> Target;
    bool keepInBounds = true;
    bool lockScale = false;
    bool lockRotation = false;
    float minScale = 1;
    bool isPlayer = false;
    Color carPlayer01;  // the player's colour for car 0
    Color carPlayer02;  // for car 1
    Color carPlayer03;  // for car 2

    void onStart() override;
    void update() override;
    void lateUpdate() override;
    void visitRefs(RefRemap& remap) override;

    MiniMapGUI* mapFound() const { return map.get(); }

private:
    Ref<MiniMapGUI> map;
    Ref<RectTransform> rectTransform;
};

}  // namespace lap
