/*
 * Projects world positions onto the map plane and sizes interface rectangles. lateUpdate rebuilds
 * the two basis vectors from the target, TransformPosition applies them, and MoveInside confines
 * the result. While the map rotation is locked, the last basis stays in use.
 */
#include "hud/MiniMapGUI.h"

#include <algorithm>

#include "platform/ui/Ui.h"

namespace lap {

Vec2 interfaceRectSize(const SceneObject& object) {
    if (const Canvas* canvas = object.getComponent<Canvas>()) return canvas->referenceSize;
    const Transform* parent = object.transform().parent();
    Vec2 parentSize = parent ? interfaceRectSize(parent->object()) : Canvas{}.referenceSize;
    const RectTransform* rect = object.getComponent<RectTransform>();
    if (!rect) return parentSize;
    // Anchors give a share of the parent and size is added: anchors 0 to 1 in a parent 800 wide
    // with size -20 give 780.
    return (rect->anchorMax - rect->anchorMin) * parentSize + rect->size;
}

void MiniMapGUI::lateUpdate() {
    if (!target || lockMapRotation) return;
    Vec3 r = target->right();
    Vec3 f = target->forward();
    // For a target facing world +x, a point one unit ahead maps to (0, 1) before zoom, so its
    // heading points up the map.
    XRotation = {r.x, -r.z};
    YRotation = {-f.x, f.z};
}

Vec2 MiniMapGUI::TransformPosition(const Vec3& position) const {
    Vec3 d = position - target->position();
    return zoom * (d.x * XRotation + d.z * YRotation);
}

Vec3 MiniMapGUI::TransformRotation(const Vec3& rotation) const {
    if (lockMapRotation) return {0, 0, -rotation.y};
    return {0, 0, target->eulerAngles().y - rotation.y};
}

void MiniMapGUI::mapRect(Vec2& min, Vec2& max) const {
    const RectTransform& rect = *require(getComponent<RectTransform>(), "the map's RectTransform");
    const Transform* parent = transform().parent();
    Vec2 parentSize = parent ? interfaceRectSize(parent->object()) : Canvas{}.referenceSize;
    rect.localRect(parentSize, min, max);
}

Vec2 MiniMapGUI::MoveInside(const Vec2& point) {
    Vec2 min, max;
    mapRect(min, max);
    float radius = (max.x - min.x) * 0.5f;
    Vec2 p = glm::clamp(point, min, max);
    // With a radius of 50 in a square map, (60, 80) is clamped to (50, 50) and then shortened to
    // about (35.4, 35.4).
    float length = glm::length(p);
    // A point already at the centre stays there (a map of no width has nowhere else).
    if (length >= radius && length > 0) p *= radius / length;
    pointDebug = p;
    return p;
}

}  // namespace lap
