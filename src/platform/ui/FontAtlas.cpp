/*
 * Turns the characters U+0020 to U+00FF of a TrueType face into one atlas of signed distance
 * fields, and lays out text with it. load() reuses a kept bake whose key matches; otherwise bake()
 * makes the fields, packs them and looks up the kerning, and load() tries to keep the result for
 * the next run. The tables share one index, the code point less kFirst. measure() and layoutLine()
 * both walk decode()'s code points and scale from the bake size, so a change to how one moves the
 * pen belongs in the other too.
 */
#include "platform/ui/FontAtlas.h"

// Debian's libstb carries the implementations; only the declarations come in here.
#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/core/KeptFiles.h"
#include "platform/core/Log.h"

namespace lap {

namespace {
constexpr uint32_t kFirst = 0x20, kLast = 0xFF;
constexpr int kCount = int(kLast - kFirst + 1);

// The distance field of every glyph, and where each is to go in the atlas; the fields are
// freed with the set.
struct GlyphFields {
    struct Bitmap {
        unsigned char* data = nullptr;
        int w = 0, h = 0, xoff = 0, yoff = 0;
    };
    std::vector<Bitmap> bitmaps = std::vector<Bitmap>(size_t(kCount));
    std::vector<Glyph> glyphs = std::vector<Glyph>(size_t(kCount));
    std::vector<int> indices = std::vector<int>(size_t(kCount));  // the face's glyph numbers
    // Shorter than the other lists, so a rect's id, not its place, leads back to the glyph.
    std::vector<stbrp_rect> rects;                                // glyphs that have a field

    GlyphFields() = default;
    GlyphFields(const GlyphFields&) = delete;
    GlyphFields& operator=(const GlyphFields&) = delete;
    ~GlyphFields() {
        for (auto& b : bitmaps)
            if (b.data) stbtt_FreeSDF(b.data, nullptr);
    }
};

// Fields of every glyph first, then one packing pass over their sizes.
void bakeFields(const stbtt_fontinfo& face, float scale, float distanceScale, GlyphFields& f) {
    for (int i = 0; i < kCount; ++i) {
        uint32_t cp = kFirst + uint32_t(i);
        int gi = stbtt_FindGlyphIndex(&face, int(cp));
        f.indices[size_t(i)] = gi;
        int adv = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&face, gi, &adv, &lsb);
        // Stored before the tests below, so a character without a field still moves the pen; one
        // the face lacks moves it by the advance of glyph 0.
        f.glyphs[size_t(i)].advance = float(adv) * scale;
        if (gi == 0 && cp != 0x20) continue;  // the face lacks it: measured as nothing
        GlyphFields::Bitmap& b = f.bitmaps[size_t(i)];
        // 128 is the value on the outline, and distanceScale is how much it changes per pixel away
        // from it.
        b.data = stbtt_GetGlyphSDF(&face, scale, gi, FontAtlas::kPadding, 128, distanceScale, &b.w,
                                   &b.h, &b.xoff, &b.yoff);
        if (!b.data) continue;  // blank glyphs (space, no-break space)
        stbrp_rect r{};
        r.id = i;
        r.w = b.w + 1;  // one texel apart so bilinear filtering never bleeds
        r.h = b.h + 1;
        f.rects.push_back(r);
    }
}

// Packs the fields into a w x h atlas and places each glyph there; false when they do not fit.
bool packFields(GlyphFields& f, int w, int h, std::vector<uint8_t>& pixels) {
    std::vector<stbrp_node> nodes(static_cast<size_t>(w));
    stbrp_context ctx;
    stbrp_init_target(&ctx, w, h, nodes.data(), int(nodes.size()));
    if (!stbrp_pack_rects(&ctx, f.rects.data(), int(f.rects.size()))) return false;
    pixels.assign(size_t(w) * size_t(h), 0);
    for (const stbrp_rect& r : f.rects) {
        const GlyphFields::Bitmap& b = f.bitmaps[size_t(r.id)];
        for (int y = 0; y < b.h; ++y)
            std::memcpy(&pixels[size_t(r.y + y) * size_t(w) + size_t(r.x)],
                        b.data + size_t(y) * size_t(b.w), size_t(b.w));
        Glyph& g = f.glyphs[size_t(r.id)];
        g.present = true;
        g.offset = Vec2(float(b.xoff), float(b.yoff));
        g.size = Vec2(float(b.w), float(b.h));
        // The spare texel of the rect is left out: a field 64 wide at x 512 in a 1024 atlas gets u
        // from 0.5 to 0.5625.
        g.uv = Vec4(float(r.x) / float(w), float(r.y) / float(h), float(r.x + b.w) / float(w),
                    float(r.y + b.h) / float(h));
    }
    return true;
}

// The kerning of every pair, looked up once: searching the face's tables costs more
// than all the rest of laying out a line, which asks for each pair of neighbours.
std::vector<float> kerningTable(const stbtt_fontinfo& face, const std::vector<int>& indices,
                                float scale) {
    std::vector<float> kerning(size_t(kCount) * size_t(kCount), 0.0f);
    // A face with neither table keeps its zeros and is spared 224 x 224 = 50176 lookups.
    if (face.kern || face.gpos)
        for (int l = 0; l < kCount; ++l)
            for (int r = 0; r < kCount; ++r)
                kerning[size_t(l) * size_t(kCount) + size_t(r)] =
                    float(
                        stbtt_GetGlyphKernAdvance(&face, indices[size_t(l)], indices[size_t(r)])) *
                    scale;
    return kerning;
}
}  // namespace

bool FontAtlas::bake(const std::string& ttfPath, int atlasSize) {
    std::ifstream in(ttfPath, std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    auto fail = [&](const std::string& why) {
        log::error("font " + ttfPath + ": " + why);
        pixels_.clear();
        return false;
    };
    if (data.empty()) return fail("cannot be read");
    // face points into data, so the bytes have to outlive each use of it, down to kerningTable().
    stbtt_fontinfo face;
    int offset = stbtt_GetFontOffsetForIndex(data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&face, data.data(), offset))
        return fail("not a TrueType font");

    // The scale makes ascent less descent equal kBakeSize pixels; were that 48, a face of 1900 and
    // -500 units would get 48 / 2400 = 0.02.
    float scale = stbtt_ScaleForPixelHeight(&face, kBakeSize);
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&face, &asc, &desc, &gap);

    GlyphFields fields;
    bakeFields(face, scale, distanceScale(), fields);
    int w = atlasSize, h = atlasSize;
    std::vector<uint8_t> pixels;
    if (!packFields(fields, w, h, pixels))
        return fail("glyphs do not fit a " + std::to_string(w) + " x " + std::to_string(h) +
                    " atlas");

    // The members change from here on, after the last step that can fail.
    pixels_ = std::move(pixels);
    kerning_ = kerningTable(face, fields.indices, scale);
    glyphs_ = std::move(fields.glyphs);
    width_ = w;
    height_ = h;
    ascent_ = float(asc) * scale;
    descent_ = float(desc) * scale;
    return true;
}

namespace {

constexpr char kKeptMagic[8] = {'L', 'P', 'F', 'O', 'N', 'T', '0', '1'};

// 64-bit FNV-1a. The cast to uint8_t keeps a byte of 0x80 or more from being sign-extended into
// the upper bits of the hash.
uint64_t digest(const char* p, size_t n) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < n; ++i) h = (h ^ uint8_t(p[i])) * 0x100000001b3ull;
    return h;
}

// What decides a bake: the face file (by size and time) and the bake's own settings.
uint64_t bakeKey(const std::string& ttfPath, int atlasSize) {
    // Zero stands for no key, as when the face cannot be looked at; load() then bakes and keeps
    // nothing.
    std::error_code ec;
    auto size = std::filesystem::file_size(ttfPath, ec);
    if (ec) return 0;
    auto time = std::filesystem::last_write_time(ttfPath, ec).time_since_epoch().count();
    if (ec) return 0;
    std::ostringstream k;
    k << ttfPath << '|' << size << '|' << time << '|' << FontAtlas::kBakeSize << '|'
      << FontAtlas::kPadding << '|' << atlasSize << '|' << kFirst << '|' << kLast;
    std::string s = k.str();
    return digest(s.data(), s.size());
}

// Copies the bytes as they lie in memory, so T must be trivially copyable and the file suits
// machines of the same byte order.
template <class T>
void put(std::string& out, const T& v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

template <class T>
bool take(std::string_view in, size_t& at, T& v) {
    // at stays within in, so the subtraction cannot wrap; a value cut short leaves at and v
    // untouched.
    if (in.size() - at < sizeof v) return false;
    std::memcpy(&v, in.data() + at, sizeof v);
    at += sizeof v;
    return true;
}

}  // namespace

bool FontAtlas::load(const std::string& ttfPath, int atlasSize, const std::string& cacheDir) {
    fromCache_ = false;
    loaded_ = false;
    uint64_t key = cacheDir.empty() ? 0 : bakeKey(ttfPath, atlasSize);
    if (key == 0) return loaded_ = bake(ttfPath, atlasSize);
    // The name holds just the face's stem, so another atlas size shares the file; its key does not
    // match and the new bake overwrites it.
    std::string kept = cacheDir + "/" + std::filesystem::path(ttfPath).stem().string() + ".atlas";
    std::ifstream in(kept, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!bytes.empty() && readKept(bytes, key)) {
        fromCache_ = true;
        return loaded_ = true;
    }
    if (!bake(ttfPath, atlasSize)) return false;
    loaded_ = true;
    std::error_code ec;
    std::filesystem::create_directories(cacheDir, ec);
    std::string why = writeWholeFile(kept, keptBytes(key));
    if (!why.empty()) log::debug("font bake not kept: " + why);
    return true;
}

// The order here must match readKept() step by step, and a changed layout needs another
// kKeptMagic. Glyphs go field by field, so no padding between a glyph's fields reaches the file.
std::string FontAtlas::keptBytes(uint64_t key) const {
    std::string out(kKeptMagic, sizeof kKeptMagic);
    put(out, key);
    put(out, int32_t(width_));
    put(out, int32_t(height_));
    put(out, ascent_);
    put(out, descent_);
    put(out, uint32_t(glyphs_.size()));
    for (const Glyph& g : glyphs_) {
        put(out, uint8_t(g.present));
        put(out, g.advance);
        put(out, g.offset);
        put(out, g.size);
        put(out, g.uv);
    }
    put(out, uint32_t(kerning_.size()));
    out.append(reinterpret_cast<const char*>(kerning_.data()), kerning_.size() * sizeof(float));
    out.append(reinterpret_cast<const char*>(pixels_.data()), pixels_.size());
    // The digest is worked out before put() appends it, so it covers all the bytes ahead of it.
    put(out, digest(out.data(), out.size()));
    return out;
}

// Checks the whole file before it touches a member, so on false the atlas is as it was and load()
// can bake.
bool FontAtlas::readKept(const std::string& bytes, uint64_t key) {
    uint64_t sum = 0;
    if (bytes.size() < sizeof kKeptMagic + sizeof sum ||
        std::memcmp(bytes.data(), kKeptMagic, sizeof kKeptMagic) != 0)
        return false;
    size_t body = bytes.size() - sizeof sum;
    std::memcpy(&sum, bytes.data() + body, sizeof sum);
    if (sum != digest(bytes.data(), body)) return false;
    std::string_view in(bytes.data(), body);
    size_t at = sizeof kKeptMagic;
    uint64_t k = 0;
    int32_t w = 0, h = 0;
    float asc = 0, desc = 0;
    uint32_t n = 0, kn = 0;
    if (!take(in, at, k) || k != key || !take(in, at, w) || !take(in, at, h) ||
        !take(in, at, asc) || !take(in, at, desc) || !take(in, at, n) || n != uint32_t(kCount))
        return false;
    // Keeps the product below at 16384 x 16384 = 268435456 bytes or less, and the signs right for
    // size_t.
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return false;
    std::vector<Glyph> glyphs(n);
    for (Glyph& g : glyphs) {
        uint8_t present = 0;
        if (!take(in, at, present) || !take(in, at, g.advance) || !take(in, at, g.offset) ||
            !take(in, at, g.size) || !take(in, at, g.uv))
            return false;
        g.present = present != 0;
    }
    if (!take(in, at, kn) || kn != uint32_t(kCount) * uint32_t(kCount)) return false;
    size_t pixels = size_t(w) * size_t(h);
    // The rest must fit to the byte, since the copies below make no checks of their own.
    if (in.size() - at != kn * sizeof(float) + pixels) return false;
    kerning_.assign(kn, 0.0f);
    std::memcpy(kerning_.data(), in.data() + at, kn * sizeof(float));
    at += kn * sizeof(float);
    pixels_.assign(in.begin() + long(at), in.end());
    glyphs_ = std::move(glyphs);
    width_ = w;
    height_ = h;
    ascent_ = asc;
    descent_ = desc;
    return true;
}

const Glyph* FontAtlas::glyph(uint32_t cp) const {
    if (cp < kFirst || cp > kLast || glyphs_.empty()) return nullptr;
    // 'A' is 0x41, so its index is 0x41 - 0x20 = 33. The pointer lasts until the tables are
    // replaced.
    return &glyphs_[cp - kFirst];
}

float FontAtlas::kerning(uint32_t left, uint32_t right) const {
    if (left < kFirst || left > kLast || right < kFirst || right > kLast || kerning_.empty())
        return 0;
    // Left picks the row and right the column: 'A' then 'V' is 33 x 224 + 54 = 7446. The value is
    // at the bake size.
    return kerning_[size_t(left - kFirst) * size_t(kLast - kFirst + 1) + size_t(right - kFirst)];
}

std::vector<uint32_t> FontAtlas::decode(std::string_view s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp = '?';
        size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
        }
        if (len > 1) {
            bool ok = i + len <= s.size();
            // Keeps the lead byte's payload: 5, 4 or 3 bits for a length of 2, 3 or 4. Bytes C3 A9
            // give 3, then 3 x 64 + 0x29 = 233, which is U+00E9.
            uint32_t v = c & (0xFF >> (len + 1));
            for (size_t k = 1; ok && k < len; ++k) {
                unsigned char cc = static_cast<unsigned char>(s[i + k]);
                if ((cc & 0xC0) != 0x80) ok = false;
                v = (v << 6) | (cc & 0x3F);
            }
            if (!ok) len = 1;  // a stray byte: show it as '?' and resynchronise on the next
            // A whole character outside the range becomes a single '?', however many bytes it
            // took.
            cp = ok && v >= kFirst && v <= kLast ? v : '?';
        }
        if (cp < kFirst && cp != '\n') cp = '?';
        out.push_back(cp);
        i += len;
    }
    return out;
}

float FontAtlas::measure(std::string_view line, float size, float letterSpacing) const {
    float k = size / kBakeSize, x = 0;
    uint32_t prev = 0;
    auto cps = decode(line);
    for (size_t i = 0; i < cps.size(); ++i) {
        const Glyph* g = glyph(cps[i]);
        if (!g) continue;
        if (prev) x += kerning(prev, cps[i]) * k;
        x += g->advance * k;
        // Spacing goes between characters and is not scaled: three advances of 10 with spacing 2
        // measure 34.
        if (i + 1 < cps.size()) x += letterSpacing;
        prev = cps[i];
    }
    return x;
}

std::vector<GlyphQuad> FontAtlas::layoutLine(std::string_view line, float size,
                                             float letterSpacing) const {
    std::vector<GlyphQuad> quads;
    float k = size / kBakeSize, x = 0;
    uint32_t prev = 0;
    for (uint32_t cp : decode(line)) {
        const Glyph* g = glyph(cp);
        if (!g) continue;
        if (prev) x += kerning(prev, cp) * k;
        if (g->present) {
            GlyphQuad q;
            // Offsets run down from the baseline and quads run up, hence the signs: offset -20 and
            // height 25 at k 1 span -5 to 20. The first v of uv belongs to the top edge, q.max.y.
            q.min = Vec2(x + g->offset.x * k, -(g->offset.y + g->size.y) * k);
            q.max = Vec2(x + (g->offset.x + g->size.x) * k, -g->offset.y * k);
            q.uv = g->uv;
            quads.push_back(q);
        }
        x += g->advance * k + letterSpacing;
        prev = cp;
    }
    return quads;
}

}  // namespace lap
