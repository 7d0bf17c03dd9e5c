#pragma once
// What the finish line needs of the in-race menu, so the race need not know the menu: the
// race's controls to put away, the result panel to open, the black screen and the ads
// manager for the interstitial, and whether the start is over. The in-race menu on
// "CANVAS" is one; the finish line holds it.
#include "platform/core/SceneObject.h"
#include "platform/ui/Ui.h"

namespace lap {

class AdmobManager;

class RaceEndMenu : public Component {
public:
    Ref<CanvasGroup> gameMenu;
    Ref<CanvasGroup> finishMenu;
    Ref<SceneObject> blackScreen;
    bool introEnd = false;
    Ref<AdmobManager> admob;
};

}  // namespace lap
