/*
 * Polls the loader each late update and copies its state into whichever of the row, fill and text
 * are set.
 */
#include "scenes/ui/LoadingProgressBar.h"

#include <cmath>

#include "screens/LevelLoader.h"

namespace lap {

void LoadingProgressBar::visitRefs(RefRemap& remap) {
    remap(loader);
    remap(fill);
    remap(percent);
    remap(row);
}

std::string LoadingProgressBar::percentText(float progress) {
    // Rounds to the nearest whole number, so 0.996 already prints "100%".
    return std::to_string(int(std::round(double(progress) * 100.0))) + "%";
}

void LoadingProgressBar::lateUpdate() {
    const LevelLoader* l = require(loader.get(), "LevelLoader");
    // Switches the row only when its state differs from the loader's.
    if (SceneObject* r = row.get(); r && r->activeSelf() != l->loading())
        r->setActive(l->loading());
    float p = l->progress();
    if (RectTransform* f = fill.get()) f->anchorMax.x = p;
    if (Text* t = percent.get()) t->text = percentText(p);
}

}  // namespace lap
