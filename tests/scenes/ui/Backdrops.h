#pragma once
// Painted stand-ins for the 3D view in the pictures of the screens (the interface tests
// draw without the 3D renderer): the menu's showroom with its turntable.
#include "platform/ui/Ui.h"

namespace lap::backdrop {

// A dark showroom: wall and floor under a soft spotlight, the turntable where the menu
// camera sees it (centre about x 818, 302 px from the bottom at 1280 x 720), and on it a
// stand-in car where the preview models stand (the 3D renderer draws the real ones).
TexturePtr paintShowroom(bool withCar = true, int width = 1280, int height = 720);

}  // namespace lap::backdrop
