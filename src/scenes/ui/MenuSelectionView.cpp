/*
 * Copies the game manager's car and circuit selection into the menu's texts, bars, dots and
 * arrows. refresh() reads the singleton afresh on each call and keeps no copy of the choice, so a
 * change shows at the next refresh without any notification.
 */
#include "scenes/ui/MenuSelectionView.h"

#include <algorithm>

#include "scenes/ui/UiKit.h"
#include "state/GameManager.h"
#include "state/SceneContract.h"

namespace lap {

void MenuSelectionView::visitRefs(RefRemap& remap) {
    remap(carName);
    for (auto& f : statFill) remap(f);
    for (auto& d : carDots) remap(d);
    remap(circuitName);
    remap(circuitInfo);
    remap(carPrev);
    remap(carNext);
    remap(circuitPrev);
    remap(circuitNext);
}

namespace {
void dim(const Ref<Image>& arrow, bool atEnd) {
    if (Image* i = arrow.get()) i->color.a = atEnd ? 0.3f : 0.66f;
}
}  // namespace

void MenuSelectionView::refresh() {
    GameManager* gm = GameManager::GM.get();
    if (!gm) return;
    int car = gm->carSelected;
    if (car >= 0 && car < 3) {
        if (Text* t = carName.get()) t->text = cars[car].name;
        const float ratings[3] = {cars[car].speed, cars[car].acceleration, cars[car].handling};
        // A rating of 0 still shows a sliver, with the right anchor at 0.04, and 1.3 stops at full
        // width.
        for (int i = 0; i < 3; ++i)
            if (RectTransform* f = statFill[i].get())
                f->anchorMax.x = std::clamp(ratings[i], 0.04f, 1.0f);
        for (int i = 0; i < 3; ++i)
            if (Image* d = carDots[i].get())
                d->color = i == car ? ui::kAccent : Color{1, 1, 1, 0.3f};
    }
    dim(carPrev, car <= 0);
    dim(carNext, car >= 2);
    // Subtracting kCircuit01 turns the selection into an index from 0. Out of range, the earlier
    // texts stay, but the arrows below are still set.
    int circuit = gm->circuitSelected - contract::kCircuit01;
    if (circuit >= 0 && circuit < 2) {
        if (Text* t = circuitName.get()) t->text = circuitNames[circuit];
        if (Text* t = circuitInfo.get()) t->text = circuitInfos[circuit];
    }
    dim(circuitPrev, gm->circuitSelected <= contract::kCircuit01);
    dim(circuitNext, gm->circuitSelected >= contract::kCircuit02);
}

}  // namespace lap
