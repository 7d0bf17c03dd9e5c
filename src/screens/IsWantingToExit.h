#pragma once
// The back key's exit confirmation. Once the start screen has been passed, a back press
// freezes the game, shows an interstitial when ads are on, then the confirmation panel,
// whose two controls save every record and quit, or go back to the game (a running race
// comes back paused). Everything it uses lives in the persistent game state, so it sits
// on "GAMEMANAGER" and works in every scene.
#include "platform/core/SceneObject.h"

namespace lap {

class IsWantingToExit : public Cloneable<IsWantingToExit> {
public:
    void update() override;

    // Actions of the confirmation panel.
    void AppQuit();
    void AppDontQuit();

    Sequence ShowIntersticialEnd();

private:
    bool backKeyDown() const;
};

}  // namespace lap
