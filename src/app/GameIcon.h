#pragma once
// The game's icon, drawn by its own code at any size: a chequered flag beside a sweep of
// road on a blue badge. The window shows it; the installed icon files are drawn from it
// when the game is built (packaging/org.lapline.Lapline.svg is the same picture by hand).
#include "platform/render/RgbaImage.h"

namespace lap {

RgbaImage drawGameIcon(int size);

}  // namespace lap
