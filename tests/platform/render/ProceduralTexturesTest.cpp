/*
 * Checks generated noise and textures by properties rather than stored pictures: matching edges,
 * value range, dominant colours, equal bytes on a second call, and cloud cover that grows with its
 * parameter.
 */
#include <gtest/gtest.h>

#include "platform/render/ProceduralTextures.h"

using namespace lap;

TEST(ProceduralTextures, NoiseTilesAcrossTheEdges) {
    for (float y : {0.0f, 0.37f, 0.81f}) {
        // The first check crosses the seam in u with v held, the second crosses the seam in v with
        // u held.
        EXPECT_NEAR(tileNoise(0.0f, y, 8, 3), tileNoise(1.0f, y, 8, 3), 1e-5f);
        EXPECT_NEAR(tileFbm(y, 0.0f, 4, 4, 0.5f, 9), tileFbm(y, 1.0f, 4, 4, 0.5f, 9), 1e-5f);
    }
    float lo = 1, hi = 0;
    // The walk ends near (2.59, 1.39), so the range is also checked for coordinates past the first
    // tile.
    for (int i = 0; i < 200; ++i) {
        float v = tileNoise(float(i) * 0.013f, float(i) * 0.007f, 16, 5);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_GE(lo, 0.0f);
    EXPECT_LE(hi, 1.0f);
    EXPECT_GT(hi - lo, 0.3f);  // it actually varies
}

TEST(ProceduralTextures, SurfacesHaveTheirPatternAndAreRepeatable) {
    RgbaImage kerb = makeSurfaceTexture(SurfaceKind::Kerb, 128);
    ASSERT_FALSE(kerb.empty());
    bool red = false, white = false;
    for (int x = 0; x < kerb.width; ++x) {
        const uint8_t* p = kerb.at(x, kerb.height / 2);
        red |= p[0] > 150 && p[1] < 60;
        white |= p[0] > 180 && p[1] > 180 && p[2] > 180;
    }
    EXPECT_TRUE(red && white) << "a kerb is red and white along u";

    RgbaImage a = makeSurfaceTexture(SurfaceKind::Asphalt, 64),
              b = makeSurfaceTexture(SurfaceKind::Asphalt, 64);
    EXPECT_EQ(a.width, 64);
    // Every byte must match, so the generator may not depend on state that changes between calls.
    EXPECT_EQ(a.pixels, b.pixels);
    RgbaImage grass = makeSurfaceTexture(SurfaceKind::Grass, 64);
    const uint8_t* g = grass.at(10, 10);
    EXPECT_GT(g[1], g[0]);
    EXPECT_GT(g[1], g[2]);

    // Colour-only kinds are white, so the material colour shows as it is.
    RgbaImage plain = makeSurfaceTexture(SurfaceKind::Plain);
    for (uint8_t v : plain.pixels) EXPECT_EQ(v, 255);
}

TEST(ProceduralTextures, CloudCoverSetsHowMuchOfTheSkyIsCloud) {
    auto covered = [](float cover) {
        RgbaImage c = makeCloudTexture(64, cover);
        double sum = 0;
        // Sums the alpha bytes only; dividing by 255 for each of the 64 x 64 pixels gives a mean
        // cover from 0 to 1.
        for (size_t i = 3; i < c.pixels.size(); i += 4) sum += c.pixels[i];
        return sum / (64.0 * 64.0 * 255.0);
    };
    EXPECT_LT(covered(0.1f), covered(0.45f));
    EXPECT_LT(covered(0.45f), covered(0.9f));
}
