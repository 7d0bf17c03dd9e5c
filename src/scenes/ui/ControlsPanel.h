#pragma once
// The main menu's controls panel: how to drive with the keyboard, a game controller or
// the on-screen buttons, each shown with a small drawing of the keys, the pad or the
// touch controls and a few lines of what does what.
#include "platform/core/SceneObject.h"
#include "platform/ui/Ui.h"

namespace lap {

// Builds the panel under `canvas` (active); `back` gets its BACK button.
SceneObject& buildControlsPanel(SceneObject& canvas, Button*& back);

}  // namespace lap
