#include "scenes/ui/MiniMapPicture.h"

#include <cmath>

#include "hud/MiniMapGUI.h"
#include "platform/ui/Ui.h"

namespace lap {

void MiniMapPicture::onStart() {
    map = object().getComponentInParent<MiniMapGUI>();
}

Vec2 MiniMapPicture::uvOf(const Vec3& world) const {
    float span = metresPerPixel * float(size);
    return {(world.x - worldMin.x) / span, (world.z - worldMin.y) / span};
}

void MiniMapPicture::refresh() {
    MiniMapGUI* m = map.get();
    RawImage* raw = getComponent<RawImage>();
    RectTransform* rect = getComponent<RectTransform>();
    if (!m || !raw || !rect || !m->target || size <= 0 || metresPerPixel <= 0 || m->zoom == 0)
        return;
    // A map point q shows the world point target + M^-1 q / zoom, where M's columns are the
    // map images of world x and z. Picture coordinates follow linearly: uv = uvT + A q.
    Vec2 X = m->basisX(), Y = m->basisY();
    float det = X.x * Y.y - Y.x * X.y;
    if (std::fabs(det) < 1e-6f) return;
    float k = 1.0f / (m->zoom * metresPerPixel * float(size) * det);
    Vec2 a0 = Vec2(Y.y, -X.y) * k;  // A's columns: the picture step per map unit right, up
    Vec2 a1 = Vec2(-Y.x, X.x) * k;
    Vec2 uvT = uvOf(m->target->position());
    // The element's own rectangle around the map's pivot.
    Vec2 half = rect->size * 0.5f;
    Vec2 centre = rect->anchoredPosition;
    Vec2 uvCentre = uvT + a0 * centre.x + a1 * centre.y;
    // A turning map is a rotation and a uniform scale of the picture.
    float scale = glm::length(a0);
    raw->uvRotation = std::atan2(a0.y, a0.x) / kDegToRad;
    raw->uvRect = {uvCentre.x - half.x * scale, uvCentre.y - half.y * scale, 2 * half.x * scale,
                   2 * half.y * scale};
}

}  // namespace lap
