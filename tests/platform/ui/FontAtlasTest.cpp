/*
 * Exercises the font atlas against real font files: loading and failing, glyph lookup, UTF-8
 * decoding, measuring, kerning and the on-disk bake. The tests build their own atlas and use
 * public calls, so they share no state beyond the font paths and the ink helper. A successful load
 * comes first wherever glyphs or widths are read; decoding is static and needs none. Expected
 * widths are mostly relations between results, such as double size giving double width, with a few
 * loose bounds that depend on the chosen font.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>

#include "../../support/TempDir.h"
#include "platform/ui/FontAtlas.h"

using namespace lap;

namespace {
// Both fonts must be installed: a failed load fails the test and does not skip it. The name of the
// bold file also decides the name of the kept bake further down.
const char* kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const char* kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Whether any texel of the glyph's box lies inside the outline (above the edge value).
bool hasInk(const FontAtlas& f, const Glyph& g) {
    // uv holds the box as fractions of the atlas, with x and y the near corner and z and w the far
    // one, so scaling by the atlas size gives texel bounds. The far edge is exclusive.
    int x0 = int(g.uv.x * float(f.width())), y0 = int(g.uv.y * float(f.height()));
    int x1 = int(g.uv.z * float(f.width())), y1 = int(g.uv.w * float(f.height()));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (f.pixels()[size_t(y) * size_t(f.width()) + size_t(x)] > 136) return true;
    return false;
}
}  // namespace

TEST(FontAtlas, BothFacesCarryTheWholeLatin1RangeWithTheOrdinalSign) {
    for (const char* path : {kBold, kRegular}) {
        SCOPED_TRACE(path);
        FontAtlas f;
        ASSERT_TRUE(f.load(path));
        // The characters are cast because a braced list in a range-for needs one element type, and
        // the other entries are unsigned.
        for (uint32_t cp :
             {uint32_t('1'), uint32_t('P'), 0xBAu /* º */, 0xE9u /* é */, 0xFFu /* ÿ */}) {
            const Glyph* g = f.glyph(cp);
            ASSERT_NE(g, nullptr) << cp;
            EXPECT_TRUE(g->present) << cp;
            EXPECT_TRUE(hasInk(f, *g)) << cp;
        }
        // The ordinal sign is a small raised mark: its ink ends above the baseline, where
        // an 'o' reaches down to it.
        const Glyph* o = f.glyph(0xBA);
        const Glyph* plainO = f.glyph('o');
        // y grows downwards here, so offset.y + size.y is the bottom edge and the smaller sum is
        // the higher one. The gap must exceed 5 units.
        EXPECT_LT(o->offset.y + o->size.y, plainO->offset.y + plainO->size.y - 5);
        EXPECT_LT(o->size.y, plainO->size.y);
        const Glyph* space = f.glyph(' ');
        // A blank but known character still returns a glyph with an advance, whereas 0x100, one
        // past the range, returns null.
        EXPECT_FALSE(space->present);
        EXPECT_GT(space->advance, 5.0f);
        EXPECT_EQ(f.glyph(0x100), nullptr);
    }
}

TEST(FontAtlas, TooSmallAnAtlasOrAMissingFileFailsInsteadOfDroppingGlyphs) {
    FontAtlas f;
    // 256 is the atlas size, too small for the whole set; the load must fail as a whole and leave
    // the atlas unloaded.
    EXPECT_FALSE(f.load(kBold, 256));
    EXPECT_FALSE(f.loaded());
    EXPECT_FALSE(f.load("/nonexistent/font.ttf"));
    EXPECT_FALSE(f.load(LAPLINE_TEST_DIR "/CMakeLists.txt"));  // not a font
}

TEST(FontAtlas, Utf8DecodingMapsTheOrdinalSignAndReplacesWhatCannotBeShown) {
    using V = std::vector<uint32_t>;
    // C2 BA decodes as (0x02 << 6) | 0x3A = 0xBA.
    EXPECT_EQ(FontAtlas::decode("1\xC2\xBA"), (V{'1', 0xBA}));
    EXPECT_EQ(FontAtlas::decode("a\nb"), (V{'a', '\n', 'b'}));
    // Three bytes make one character, so one question mark comes out, not three.
    EXPECT_EQ(FontAtlas::decode("\xE2\x82\xAC"), (V{'?'}));  // € lies outside Latin-1
    EXPECT_EQ(FontAtlas::decode("\xC2"), (V{'?'}));          // cut short
    // The literal is split because a hex escape takes every hex digit after it, and the A would be
    // swallowed.
    EXPECT_EQ(FontAtlas::decode("\xBA"
                                "A"),
              (V{'?', 'A'}));                              // stray continuation byte
    EXPECT_EQ(FontAtlas::decode("\xC3("), (V{'?', '('}));  // bad continuation resyncs
    // Unlike the newline above, a tab is not passed through.
    EXPECT_EQ(FontAtlas::decode("\t"), (V{'?'}));
}

TEST(FontAtlas, MeasureMatchesTheLaidOutGlyphsAndScalesWithSize) {
    FontAtlas f;
    ASSERT_TRUE(f.load(kBold));
    float w32 = f.measure("LAP 2/3", 32), w64 = f.measure("LAP 2/3", 64);
    EXPECT_NEAR(w64, 2 * w32, 0.01f);
    EXPECT_GT(w32, 80.0f);
    EXPECT_LT(w32, 160.0f);
    auto quads = f.layoutLine("LAP 2/3", 32);
    EXPECT_EQ(quads.size(), 6u);  // the space draws nothing
    // The last glyph's ink ends within its field padding of the measured width.
    EXPECT_NEAR(quads.back().max.x, w32, FontAtlas::kPadding * 32 / FontAtlas::kBakeSize + 3);
    // Two letters have one gap, so a spacing of 4 widens the line by 4 and not by 8.
    EXPECT_NEAR(f.measure("AB", 32, 4), f.measure("AB", 32) + 4, 0.01f);
}

TEST(FontAtlas, KerningPullsPairsTogetherInTheirOwnOrderAndReachesTheMeasuredWidth) {
    FontAtlas f;
    ASSERT_TRUE(f.load(kBold));
    // Negative kerning moves the second letter towards the first. The order of the arguments is
    // the order in the text.
    EXPECT_LT(f.kerning('T', 'o'), -1.0f);
    EXPECT_EQ(f.kerning('o', 'T'), 0.0f) << "the pair the other way round is not kerned";
    EXPECT_LT(f.kerning('L', 'T'), -1.0f);
    EXPECT_EQ(f.kerning('T', 'L'), 0.0f);
    EXPECT_EQ(f.kerning('A', 'B'), 0.0f);
    EXPECT_EQ(f.kerning(0x100, 'o'), 0.0f) << "past Latin-1";
    // At the bake size one text unit is one bake pixel.
    float apart = f.glyph('T')->advance + f.glyph('o')->advance;
    // The width must be the two advances plus the kerning, which shows that measuring applies the
    // pair value exactly once.
    EXPECT_NEAR(f.measure("To", FontAtlas::kBakeSize), apart + f.kerning('T', 'o'), 1e-3f);
    EXPECT_NEAR(f.measure("oT", FontAtlas::kBakeSize), apart, 1e-3f);
}

// A bake kept from an earlier start reads back as the very same atlas; a kept file that is
// damaged or cut short is baked again and replaced.
TEST(FontAtlas, AKeptBakeReadsBackTheSameAtlasAndADamagedOneIsBakedAgain) {
    test::TempDir dir;
    std::string cache = (dir.path / "fonts").string();
    FontAtlas baked;
    // The folder starts without a bake, so this load has to make one and leave it behind for the
    // loads below.
    ASSERT_TRUE(baked.load(kBold, 1024, cache));
    EXPECT_FALSE(baked.fromCache());
    std::string kept = cache + "/DejaVuSans-Bold.atlas";
    // Compares exactly, even for floats, since a kept bake must return the same values. The ASSERT
    // inside leaves just this lambda, not the whole test.
    auto same = [&](const FontAtlas& f) {
        EXPECT_EQ(f.pixels(), baked.pixels());
        EXPECT_EQ(f.ascent(), baked.ascent());
        EXPECT_EQ(f.descent(), baked.descent());
        EXPECT_EQ(f.kerning('A', 'V'), baked.kerning('A', 'V'));
        EXPECT_EQ(f.measure("LAP 2/3", 32), baked.measure("LAP 2/3", 32));
        const Glyph *a = f.glyph(0xE9), *b = baked.glyph(0xE9);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->uv, b->uv);
        EXPECT_EQ(a->offset, b->offset);
    };
    FontAtlas again;
    ASSERT_TRUE(again.load(kBold, 1024, cache));
    EXPECT_TRUE(again.fromCache());
    same(again);

    // Opens the file anew on each call, so it sees whatever the latest load wrote.
    auto bytes = [&] {
        std::ifstream in(kept, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    std::string whole = bytes();
    struct Damage {
        const char* what;
        std::string bytes;
    } damages[] = {{"a flipped texel", whole}, {"cut short", whole.substr(0, whole.size() / 2)}};
    // Flips one bit in the middle and keeps the length, so a check of the file size alone would
    // not notice.
    damages[0].bytes[whole.size() / 2] ^= 0x40;
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        // The temporary stream closes at the end of this statement, so the damaged bytes are on
        // disk before the load reads them.
        std::ofstream(kept, std::ios::binary | std::ios::trunc) << d.bytes;
        FontAtlas f;
        ASSERT_TRUE(f.load(kBold, 1024, cache));
        EXPECT_FALSE(f.fromCache());
        same(f);
        // Byte equality also requires that baking the same font twice gives the same result.
        EXPECT_EQ(bytes(), whole) << "the kept bake is replaced";
    }
    FontAtlas otherSize;
    ASSERT_TRUE(otherSize.load(kBold, 2048, cache));
    EXPECT_FALSE(otherSize.fromCache()) << "a bake for another atlas size is not taken";
    EXPECT_EQ(otherSize.width(), 2048);
}
