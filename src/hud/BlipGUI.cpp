/*
 * Follows a car on the minimap: onStart finds the map above the marker, update picks the player's
 * car and colour, and lateUpdate turns the car's world pose into the marker's local one.
 */
#include "hud/BlipGUI.h"

#include <algorithm>

#include "hud/MiniMapGUI.h"
#include "platform/ui/Ui.h"
#include "state/GameManager.h"
#include "state/SceneContract.h"

namespace lap {

void BlipGUI::visitRefs(RefRemap& remap) {
    remap(Target);
    remap(map);
    remap(rectTransform);
}

void BlipGUI::onStart() {
    map = object().getComponentInParent<MiniMapGUI>();
    rectTransform = getComponent<RectTransform>();
}

void BlipGUI::update() {
    if (!isPlayer) return;
    // Looked up anew on each update, so the marker follows whichever object carries the tag now.
    Target = &require(findWithTag(contract::kTagPlayer), "object tagged Player")->transform();
    Image& image = *require(getComponent<Image>(), "the marker's Image");
    switch (GameManager::GM->carSelected) {
        case 0:
            image.color = carPlayer01;
            break;
        case 1:
            image.color = carPlayer02;
            break;
        case 2:
            image.color = carPlayer03;
            break;
        default:
            break;  // no such car: the colour stays
    }
}

void BlipGUI::lateUpdate() {
    if (!Target || !engine().drawn()) return;
    Vec2 p = map->TransformPosition(Target->position());
    if (keepInBounds) p = map->MoveInside(p);
    if (!lockScale) {
        // Zoom drives the size and minScale is the floor: with minScale 1, zoom 0.5 gives 1 and
        // zoom 2 gives 2.
        float s = std::max(minScale, map->zoom);
        transform().setLocalScale({s, s, 1});
    }
    if (!lockRotation)
        transform().setLocalEulerAngles(map->TransformRotation(Target->eulerAngles()));
    transform().setLocalPosition({p.x, p.y, 0});
}

}  // namespace lap
