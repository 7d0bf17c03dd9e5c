#pragma once
// The surface textures of the game, made in code at start (no image files are shipped).
// Every texture tiles seamlessly; the same inputs give the same pixels. Rows are stored
// from v = 0 up (texture order), so a texture's row 0 is the bottom of its picture.
#include "platform/render/Material.h"
#include "platform/render/RgbaImage.h"

namespace lap {

// The albedo texture of a surface kind, `size` x `size` (a power of two). Kinds without a
// pattern (Plain, Glass, Chrome, Emissive) give a 4 x 4 white picture, so the colour of
// the material shows as it is.
RgbaImage makeSurfaceTexture(SurfaceKind kind, int size = 256);
// Clouds for the sky: white, with their density in alpha.
RgbaImage makeCloudTexture(int size = 256, float cover = 0.45f);

// Tileable value noise in 0..1 with `period` lattice cells across the unit square.
float tileNoise(float x, float y, int period, uint32_t seed);
// Sum of octaves of tileNoise, each twice the frequency and `gain` times the amplitude.
float tileFbm(float x, float y, int period, int octaves, float gain, uint32_t seed);

}  // namespace lap
