#pragma once
// A radar-style minimap: an interface rectangle centred on `target`. After every frame's
// updates it refreshes its orientation basis from the target's heading (unless the map
// rotation is locked); the markers below it convert world positions into map
// coordinates (x right, y up, in the map's local interface units around its pivot).
#include "platform/core/SceneObject.h"

namespace lap {

class MiniMapGUI : public Cloneable<MiniMapGUI> {
public:
    Ref<Transform> target;
    float zoom = 2;  // map units per world unit; also the markers' base scale
    bool lockMapRotation = false;
    Vec2 pointDebug{0, 0};  // the last point MoveInside returned

    void lateUpdate() override;
    void visitRefs(RefRemap& remap) override { remap(target); }

    // Map coordinates of a world position (its height is ignored).
    Vec2 TransformPosition(const Vec3& position) const;
    // Local Euler angles (degrees) of a marker for a car with these world Euler angles.
    Vec3 TransformRotation(const Vec3& rotation) const;
    // The point clamped into the map's rectangle, then into the circle of half its width.
    Vec2 MoveInside(const Vec2& point);

    // The map's own rectangle in its local coordinates around its pivot.
    void mapRect(Vec2& min, Vec2& max) const;
    Vec2 basisX() const { return XRotation; }
    Vec2 basisY() const { return YRotation; }

private:
    Vec2 XRotation{1, 0};  // map image of one world unit along world x
    Vec2 YRotation{0, 1};  // map image of one world unit along world z
};

// The size of an interface object's rectangle in reference units, resolved through its
// parents up to the canvas (whose rectangle is its reference size).
Vec2 interfaceRectSize(const SceneObject& object);

}  // namespace lap
