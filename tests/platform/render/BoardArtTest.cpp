#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "platform/render/BoardArt.h"
#include "platform/render/ProceduralTextures.h"

using namespace lap;

namespace {
using Rgb = std::tuple<int, int, int>;
// A texel of a texture in texture order (row 0 at v = 0).
Rgb texel(const RgbaImage& img, float u, float v) {
    int x = std::clamp(int(u * float(img.width)), 0, img.width - 1);
    int y = std::clamp(int(v * float(img.height)), 0, img.height - 1);
    const uint8_t* p = img.at(x, y);
    return {p[0], p[1], p[2]};
}
}  // namespace

TEST(BoardArt, EveryLetterOfEveryBrandIsInTheFont) {
    for (int b = 0; b < kBoardBrands; ++b)
        for (char c : boardBrand(b)) {
            if (c == ' ') continue;
            RgbaImage img(40, 40);
            drawStrokeText(img, std::string(1, c), 4, 4, 30, 4, {1, 1, 1, 1});
            int lit = 0;
            for (size_t i = 0; i < img.pixels.size(); i += 4) lit += img.pixels[i] > 128;
            EXPECT_GT(lit, 40) << "'" << c << "' of " << boardBrand(b);
        }
}

// Each brand's panel, where boardV puts it and the right way up: the thick bar along its
// foot, the lettering across its middle, plain ground under the thin bar at its head.
TEST(BoardArt, TheAtlasPanelsSitWhereTheBoardsLookForThem) {
    RgbaImage atlas = makeSurfaceTexture(SurfaceKind::Boards);
    ASSERT_EQ(atlas.width, atlas.height);
    std::set<Rgb> grounds;
    for (int b = 0; b < kBoardBrands; ++b) {
        SCOPED_TRACE(boardBrand(b));
        Rgb ground = texel(atlas, 0.01f, boardV(b, 0.8f));
        EXPECT_NE(texel(atlas, 0.01f, boardV(b, 0.05f)), ground) << "the foot bar";
        EXPECT_EQ(texel(atlas, 0.01f, boardV(b, 0.5f)), ground);
        std::set<Rgb> across;
        for (float u = 0; u < 1; u += 0.002f) across.insert(texel(atlas, u, boardV(b, 0.45f)));
        EXPECT_GT(across.size(), 2u) << "the name";
        grounds.insert(ground);
    }
    EXPECT_EQ(grounds.size(), size_t(kBoardBrands));
}
