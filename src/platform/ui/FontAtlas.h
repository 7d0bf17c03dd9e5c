#pragma once
// A TrueType face baked into a signed-distance atlas for the Latin-1 range (U+0020 to
// U+00FF, the "º" sign included). A distance field rather than plain coverage keeps the
// big HUD numbers crisp at any window size from one bake, and gives outlines and soft
// shadows for free. GL-free: the renderer uploads `pixels` as a one-channel texture.
//
// Each texel holds 128 on the glyph's edge, rising inwards by `distanceScale()` per bake
// pixel of distance and falling outwards.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace lap {

struct Glyph {
    bool present = false;  // drawn (a space is not, but still advances)
    float advance = 0;     // bake pixels
    Vec2 offset{0, 0};     // top-left of the bitmap from the pen, bake pixels, y down
    Vec2 size{0, 0};       // bitmap size, bake pixels
    Vec4 uv{0, 0, 0, 0};   // u0, v0 (top), u1, v1 (bottom)
};

// One glyph of a laid-out string, in text units (the font size's units), y up from the
// first line's baseline.
struct GlyphQuad {
    Vec2 min, max;  // bottom-left and top-right
    Vec4 uv;        // u0, v0 (top), u1, v1 (bottom)
};

class FontAtlas {
public:
    static constexpr float kBakeSize = 48;  // pixel height the field is computed at
    static constexpr int kPadding = 8;      // bake pixels of field around each glyph

    FontAtlas() = default;
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    // Bakes the face; false (and a logged error) when the file cannot be read or parsed or
    // the glyphs do not fit the atlas. With a `cacheDir`, a bake kept there from an earlier
    // start of the same face is read instead (baking the fields is most of a start's
    // processor time), and a fresh bake is kept there; a kept file that does not check out
    // is baked again and replaced.
    bool load(const std::string& ttfPath, int atlasSize = 1024, const std::string& cacheDir = "");
    // True when the last load() read a kept bake rather than baking.
    bool fromCache() const { return fromCache_; }
    // The glyphs' metrics are there (what laying out text needs).
    bool loaded() const { return loaded_; }
    // The field's pixels are there too; a renderer that has uploaded them may drop them.
    bool hasPixels() const { return !pixels_.empty(); }
    void dropPixels() { std::vector<uint8_t>().swap(pixels_); }

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    float distanceScale() const { return 128.0f / float(kPadding); }

    // Latin-1 code points only; others give null (callers show '?').
    const Glyph* glyph(uint32_t codepoint) const;
    float ascent() const { return ascent_; }    // bake pixels above the baseline
    float descent() const { return descent_; }  // bake pixels below (negative)
    float kerning(uint32_t left,
                  uint32_t right) const;  // bake pixels; Latin-1 pairs only, others 0

    // Width in units of `size` (the rendered font size) of one line.
    float measure(std::string_view utf8Line, float size, float letterSpacing = 0) const;
    // Quads for one line starting at pen x = 0 on the baseline y = 0.
    std::vector<GlyphQuad> layoutLine(std::string_view utf8Line, float size,
                                      float letterSpacing = 0) const;

    // UTF-8 to code points; malformed bytes and anything past Latin-1 become '?'.
    static std::vector<uint32_t> decode(std::string_view utf8);

private:
    bool bake(const std::string& ttfPath, int atlasSize);
    std::string keptBytes(uint64_t key) const;
    bool readKept(const std::string& bytes, uint64_t key);

    bool fromCache_ = false;
    bool loaded_ = false;
    std::vector<uint8_t> pixels_;
    std::vector<Glyph> glyphs_;   // index = code point - 0x20
    std::vector<float> kerning_;  // bake pixels, by left then right glyph index
    int width_ = 0, height_ = 0;
    float ascent_ = 0, descent_ = 0;
};

}  // namespace lap
