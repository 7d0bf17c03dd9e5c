/*
 * Sets the group's alpha from its interactable flag each late update.
 */
#include "scenes/ui/DimWhenInert.h"

#include "platform/ui/Ui.h"

namespace lap {

void DimWhenInert::lateUpdate() {
    if (CanvasGroup* g = getComponent<CanvasGroup>())
        g->alpha = g->interactable ? 1.0f : inertAlpha;
}

}  // namespace lap
