#include "platform/ui/Ui.h"

namespace lap {

void RectTransform::localRect(const Vec2& parentSize, Vec2& min, Vec2& max) const {
    // Span given by the anchors, widened by `size`.
    Vec2 span = (anchorMax - anchorMin) * parentSize + size;
    min = -pivot * span;
    max = min + span;
}

}  // namespace lap
