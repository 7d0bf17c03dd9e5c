#pragma once
// Trackside artwork made in code: the board atlas of the game's four made-up brands,
// lettered with a small stroke font, and a crowd seen from the track.
//
// The atlas holds one 4:1 panel per brand, stacked from v = 0 up; a billboard's face maps
// u 0..1 across and v over its brand's quarter (boardV). Panels repeat along u, so a strip
// of boards (a grandstand roof, the gantry) tiles one brand with u running on.
#include <string_view>

#include "platform/core/Math.h"
#include "platform/render/RgbaImage.h"

namespace lap {

inline constexpr int kBoardBrands = 4;
// The brands, in atlas order.
std::string_view boardBrand(int brand);
// v of a point `t` (0 bottom .. 1 top) up the panel of `brand` (any int, wrapped).
float boardV(int brand, float t);

// The atlas, `width` x `width` (a power of two, at least 64).
RgbaImage makeBoardAtlas(int width = 512);
// Rows of spectators in bright shirts, `size` x `size`: one repeat is six people across
// and one tier high (the picture fills the riser from the seat up).
RgbaImage makeCrowdTexture(int size = 256);

// Draws `text` with the stroke font into `image`, `height` pixels tall from (x, y) at the
// top left, lines `weight` pixels thick; returns the width drawn. Letters the font lacks
// leave a gap.
int drawStrokeText(RgbaImage& image, std::string_view text, float x, float y, float height,
                   float weight, const Color& color);

}  // namespace lap
