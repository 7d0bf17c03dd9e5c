/*
 * Draws pictures in memory, pixel by pixel, with no image files: a square atlas of lettered boards
 * and a tile of seated spectators. Drawing ends in `blend`, which clips to the image and mixes one
 * pixel, so the callers may run over the edges. Text is drawn by measuring each pixel's distance
 * to a letter's strokes and turning it into coverage. The atlas is painted back to front, and a
 * name is measured on a throwaway image before it is drawn. The brand table's order ties the
 * painted rows to the v that `boardV` gives, so the two must change together.
 */
#include "platform/render/BoardArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace lap {

namespace {

// Strokes on a 4 x 6 grid (x right, y down), a letter a list of polylines.
struct Glyph {
    char c;
    std::vector<std::vector<Vec2>> lines;
};

// Built on the first call and kept. It holds the capitals that the names in `kBrands` use, plus C
// and S; a new name with another letter needs a glyph here or it shows a gap.
const std::vector<Glyph>& font() {
    static const std::vector<Glyph> glyphs = {
        {'A', {{{0, 6}, {0, 2}, {2, 0}, {4, 2}, {4, 6}}, {{0, 3.6f}, {4, 3.6f}}}},
        {'C', {{{4, 0.6f}, {3.2f, 0}, {0.8f, 0}, {0, 1}, {0, 5}, {0.8f, 6}, {3.2f, 6}, {4, 5.4f}}}},
        {'D', {{{0, 0}, {0, 6}, {2.6f, 6}, {4, 4.6f}, {4, 1.4f}, {2.6f, 0}, {0, 0}}}},
        {'E', {{{4, 0}, {0, 0}, {0, 6}, {4, 6}}, {{0, 3}, {3, 3}}}},
        {'I', {{{2, 0}, {2, 6}}, {{0.8f, 0}, {3.2f, 0}}, {{0.8f, 6}, {3.2f, 6}}}},
        {'L', {{{0, 0}, {0, 6}, {4, 6}}}},
        {'N', {{{0, 6}, {0, 0}, {4, 6}, {4, 0}}}},
        {'O',
         {{{0.9f, 0}, {3.1f, 0}, {4, 1}, {4, 5}, {3.1f, 6}, {0.9f, 6}, {0, 5}, {0, 1}, {0.9f, 0}}}},
        {'P', {{{0, 6}, {0, 0}, {3, 0}, {4, 0.9f}, {4, 2.3f}, {3, 3.2f}, {0, 3.2f}}}},
        {'R',
         {{{0, 6}, {0, 0}, {3, 0}, {4, 0.9f}, {4, 2.3f}, {3, 3.2f}, {0, 3.2f}},
          {{2, 3.2f}, {4, 6}}}},
        {'S',
         {{{4, 0.7f},
           {3.2f, 0},
           {0.8f, 0},
           {0, 0.9f},
           {0, 2.2f},
           {4, 3.8f},
           {4, 5.1f},
           {3.2f, 6},
           {0.8f, 6},
           {0, 5.3f}}}},
        {'T', {{{0, 0}, {4, 0}}, {{2, 0}, {2, 6}}}},
        {'V', {{{0, 0}, {2, 6}, {4, 0}}}},
        {'X', {{{0, 0}, {4, 6}}, {{4, 0}, {0, 6}}}},
    };
    return glyphs;
}

// Null for a character without a glyph, lower case included; `drawStrokeText` then draws nothing
// but still moves the pen.
const Glyph* glyphOf(char c) {
    for (const Glyph& g : font())
        if (g.c == c) return &g;
    return nullptr;
}

float segmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 ab = b - a;
    // t is the nearest point's place along the segment, held to its ends: for a (0,0), b (4,0), p
    // (5,0) it is 20/16, cut to 1, so the distance is 1. A zero-length segment takes t = 0, which
    // avoids dividing by zero.
    float t = glm::dot(ab, ab) > 0 ? std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f)
                                   : 0.0f;
    return glm::length(p - (a + t * ab));
}

void blend(RgbaImage& img, int x, int y, const Color& c, float cover) {
    if (x < 0 || y < 0 || x >= img.width || y >= img.height || cover <= 0) return;
    uint8_t* p = img.at(x, y);
    // Colour channels must lie in 0..1, since the cast to a byte below does not clamp. White at
    // cover 0.5 over a value of 100 gives 50 + 127.5, stored as 178.
    float a = std::min(1.0f, cover) * c.a;
    const float rgb[3] = {c.r, c.g, c.b};
    for (int k = 0; k < 3; ++k) p[k] = uint8_t(std::lround(p[k] * (1 - a) + 255.0f * rgb[k] * a));
    // A touched pixel ends up opaque, even where the colour was translucent; alpha here is a
    // mixing weight and is not stored.
    p[3] = 255;
}

// x1 and y1 are exclusive, and an empty or reversed rectangle paints nothing.
void fill(RgbaImage& img, int x0, int y0, int x1, int y1, const Color& c) {
    for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x) blend(img, x, y, c, 1);
}

struct Brand {
    std::string_view name;
    Color ground, letters, accent;
};

// The index is the panel number used by `boardBrand`, `boardV` and `makeBoardAtlas`; reordering
// the rows changes which brand existing board numbers show.
const std::array<Brand, kBoardBrands> kBrands = {{
    {"APEX OIL", {0.86f, 0.12f, 0.10f, 1}, {1, 1, 1, 1}, {1.0f, 0.78f, 0.16f, 1}},
    {"NORDA", {0.08f, 0.22f, 0.55f, 1}, {1, 1, 1, 1}, {0.35f, 0.75f, 1.0f, 1}},
    {"VOLTA", {0.98f, 0.80f, 0.10f, 1}, {0.08f, 0.08f, 0.1f, 1}, {0.08f, 0.08f, 0.1f, 1}},
    {"LAPLINE", {0.07f, 0.07f, 0.09f, 1}, {1, 1, 1, 1}, {0.96f, 0.45f, 0.08f, 1}},
}};

}  // namespace

std::string_view boardBrand(int brand) {
    // % keeps the sign of a negative number, hence the second step: -1 gives -1, then 3, the last
    // brand.
    return kBrands[size_t(((brand % kBoardBrands) + kBoardBrands) % kBoardBrands)].name;
}

float boardV(int brand, float t) {
    int b = ((brand % kBoardBrands) + kBoardBrands) % kBoardBrands;
    // Half a texel in from the panel's edges keeps the neighbour out of the filtering.
    float inset = 0.004f;
    // Brand 1 runs from v = 1.004/4 = 0.251 to 1.996/4 = 0.499. At the default width of 512 a
    // panel is 128 rows, so the inset is 0.51 of a texel.
    return (float(b) + inset + std::clamp(t, 0.0f, 1.0f) * (1 - 2 * inset)) / float(kBoardBrands);
}

int drawStrokeText(RgbaImage& img, std::string_view text, float x, float y, float height,
                   float weight, const Color& color) {
    // Glyphs are 4 units wide, so an advance of 5.4 leaves a gap of 1.4, which the returned width
    // also counts after the last letter. At height 60, "APEX OIL" measures 7 * 54 + 30 = 408.
    const float unit = height / 6.0f, advance = 5.4f * unit, space = 3.0f * unit;
    float pen = x;
    for (char ch : text) {
        if (ch == ' ') {
            pen += space;
            continue;
        }
        if (const Glyph* g = glyphOf(ch)) {
            // Ink reaches half the weight plus half a pixel beyond the grid; a margin of one
            // weight holds that for weights of 1 and up.
            const float pad = weight;
            int x0 = int(std::floor(pen - pad)), x1 = int(std::ceil(pen + 4 * unit + pad));
            int y0 = int(std::floor(y - pad)), y1 = int(std::ceil(y + height + pad));
            for (int py = y0; py <= y1; ++py)
                for (int px = x0; px <= x1; ++px) {
                    Vec2 p((float(px) + 0.5f - pen) / unit, (float(py) + 0.5f - y) / unit);
                    // Taking the nearest of all strokes before blending means a pixel where
                    // strokes meet is blended once, so joints don't darken when the colour is
                    // translucent.
                    float d = 1e9f;
                    for (const auto& line : g->lines)
                        for (size_t i = 1; i < line.size(); ++i)
                            d = std::min(d, segmentDistance(p, line[i - 1], line[i]));
                    // Coverage of a pixel by a line `weight` wide, antialiased over a pixel.
                    float cover = std::clamp(0.5f * weight - d * unit + 0.5f, 0.0f, 1.0f);
                    // With weight 4, a pixel centre 2 pixels from the stroke gets cover 0.5, and
                    // one 2.5 pixels away gets 0 and is left alone.
                    blend(img, px, py, color, cover);
                }
        }
        pen += advance;
    }
    return int(std::lround(pen - x));
}

RgbaImage makeBoardAtlas(int width) {
    width = std::max(64, width);
    RgbaImage img(width, width);
    // At 512, brand 0 fills rows 384 to 511 and brand 3 rows 0 to 127. A width that 4 does not
    // divide would leave rows at the top unpainted.
    const int panel = width / kBoardBrands;
    for (int b = 0; b < kBoardBrands; ++b) {
        const Brand& br = kBrands[size_t(b)];
        // Rows from the top; panel b sits at v = b/4 .. (b+1)/4 from the bottom.
        int top = width - (b + 1) * panel;
        fill(img, 0, top, width, top + panel, br.ground);
        // An accent bar along the foot and a thin one along the head.
        fill(img, 0, top + panel - panel / 7, width, top + panel, br.accent);
        // The + 1 keeps the bar visible on small atlases, where panel / 18 is 0; a 128-row panel
        // gets 8 rows.
        fill(img, 0, top, width, top + panel / 18 + 1, br.accent);
        // The name, as large as fits, centred.
        float h = float(panel) * 0.5f, weight = std::max(1.5f, h * 0.16f);
        // The width returned does not depend on the image, so a single pixel is enough to measure
        // with.
        RgbaImage probe(1, 1);
        float w = float(drawStrokeText(probe, br.name, 0, 0, h, weight, br.letters));
        // Width grows in step with height, so one scaling is enough. At 512, "APEX OIL" measures
        // 435 against a limit of 460.8 and keeps its full height.
        if (w > 0.9f * float(width)) {
            h *= 0.9f * float(width) / w;
            weight = std::max(1.5f, h * 0.16f);
            w = 0.9f * float(width);
        }
        drawStrokeText(img, br.name, 0.5f * (float(width) - w), float(top) + 0.2f * float(panel), h,
                       weight, br.letters);
    }
    return img;
}

RgbaImage makeCrowdTexture(int size) {
    size = std::max(32, size);
    RgbaImage img(size, size);
    // One repeat is 3.6 m of a tier and 0.95 m up from the seat: drawn in metres, so the
    // people keep their shape on the stretched picture.
    const float wide = 3.6f, high = 0.95f, sx = float(size) / wide, sy = float(size) / high;
    fill(img, 0, 0, size, size, {0.16f, 0.2f, 0.3f, 1});  // the seat backs behind them
    const Color shirts[] = {{0.85f, 0.15f, 0.12f, 1}, {0.95f, 0.8f, 0.15f, 1},
                            {0.15f, 0.4f, 0.85f, 1},  {0.95f, 0.95f, 0.95f, 1},
                            {0.2f, 0.6f, 0.3f, 1},    {0.95f, 0.5f, 0.1f, 1},
                            {0.12f, 0.12f, 0.14f, 1}, {0.6f, 0.2f, 0.6f, 1}};
    const Color skin[] = {{0.93f, 0.76f, 0.62f, 1},
                          {0.78f, 0.57f, 0.42f, 1},
                          {0.55f, 0.38f, 0.26f, 1},
                          {0.98f, 0.84f, 0.72f, 1}};
    // A fixed seed gives the same crowd on each run for a given size.
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short cycles, so they are dropped before
        // the % picks below.
        return seed >> 8;
    };
    const int people = 6;
    for (int i = 0; i < people; ++i) {
        if (next() % 7 == 0) continue;  // an empty seat here and there
        // Seats are 0.6 m apart and the shift is at most 0.04 m. With a half width of 0.21 m a
        // body stays inside its own seat, clear of its neighbours and of the tile's side edges.
        // The cast to int lets the shift go negative.
        float cx = (float(i) + 0.5f) * wide / people + float(int(next() % 9) - 4) * 0.01f;
        const Color& shirt = shirts[next() % 8];
        const Color& face = skin[next() % 4];
        const bool hair = next() % 2 == 0;
        // Heights from the top of the picture, in metres.
        const float headY = 0.2f + 0.03f * float(next() % 3), headR = 0.105f,
                    shoulderY = headY + 0.16f;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                float mx = (float(x) + 0.5f) / sx, my = (float(y) + 0.5f) / sy;
                float dx = mx - cx;
                if (my > shoulderY) {
                    // Shoulders start at 0.168 m, 80% of the half width, and reach the full 0.21 m
                    // 0.06 m further down.
                    float half = 0.21f * std::min(1.0f, 0.8f + (my - shoulderY) / 0.3f);
                    blend(img, x, y, shirt,
                          std::clamp((half - std::abs(dx)) * sx + 0.5f, 0.0f, 1.0f));
                }
                float d = std::hypot(dx, my - headY);
                // Distances are in metres and sx turns them into columns. At size 256 a head is
                // about 7 columns by 28 rows in radius, which looks round once the tile is
                // stretched over the tier.
                float cover = std::clamp((headR - d) * sx + 0.5f, 0.0f, 1.0f);
                blend(img, x, y, face, cover);
                // Reusing the head's cover keeps the hair inside the head's outline; it must come
                // after the face, which would otherwise paint over it.
                if (hair && my < headY - 0.03f) blend(img, x, y, {0.22f, 0.15f, 0.08f, 1}, cover);
            }
    }
    return img;
}

}  // namespace lap
