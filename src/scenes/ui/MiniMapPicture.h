#pragma once
// Keeps the circuit picture under the minimap in step with the map: every frame, after the
// updates and again just before drawing, it points the raw image on its object at the part
// of the picture around the map's target, turned like the map, so the road lines up with
// the markers. It sits below a MiniMapGUI and its element is centred on the map's pivot.
#include "platform/core/SceneObject.h"

namespace lap {

class MiniMapGUI;

class MiniMapPicture : public Cloneable<MiniMapPicture> {
public:
    // Where the picture lies in the world (see CircuitMap): south-west corner (x, z),
    // metres per pixel, size in pixels; rows run from the north edge.
    Vec2 worldMin{0, 0};
    float metresPerPixel = 1;
    int size = 0;

    void onStart() override;
    void lateUpdate() override { refresh(); }
    void onPreRender() override { refresh(); }
    void visitRefs(RefRemap& remap) override { remap(map); }

    // Picture coordinates (0..1 from the south-west corner) of a world position.
    Vec2 uvOf(const Vec3& world) const;
    void refresh();

private:
    Ref<MiniMapGUI> map;
};

}  // namespace lap
