/*
 * Paints surface, mirror and cloud pictures from arithmetic alone. Each tiling surface pattern
 * hands paint a lambda that is run at the texel centres, where it may mix smooth lattice noise
 * with per-texel grain, and put turns the result into bytes. The randomness is an integer hash
 * with fixed seeds, so no state is kept and a picture repeats exactly. makeSurfaceTexture picks
 * the pattern and its size, and turns over the board and crowd pictures, which arrive top row
 * first.
 */
#include "platform/render/ProceduralTextures.h"

#include <algorithm>
#include <cmath>

#include "platform/render/BoardArt.h"

namespace lap {

namespace {

uint32_t hash(uint32_t x, uint32_t y, uint32_t seed) {
    // Unsigned products wrap by definition, so overflow is harmless here. The shifts below carry
    // high bits down into the low ones, which hash01 keeps.
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}
float hash01(uint32_t x, uint32_t y, uint32_t seed) {
    // 24 bits fit a float exactly, so the result covers 0 to 1 with both ends included.
    return float(hash(x, y, seed) & 0xffffff) / float(0xffffff);
}

float smooth(float t) {
    return t * t * (3.0f - 2.0f * t);
}
float mix(float a, float b, float t) {
    return a + (b - a) * t;
}

struct Rgb {
    float r, g, b;
};
Rgb mixRgb(Rgb a, Rgb b, float t) {
    return {mix(a.r, b.r, t), mix(a.g, b.g, t), mix(a.b, b.b, t)};
}
Rgb scale(Rgb a, float s) {
    return {a.r * s, a.g * s, a.b * s};
}

void put(RgbaImage& img, int x, int y, Rgb c, float a = 1.0f) {
    uint8_t* p = img.at(x, y);
    // Clamping first keeps tinted values such as l * 1.04f from leaving the byte range; adding 0.5
    // rounds to nearest, so 0.5 becomes 128.
    auto q = [](float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    p[0] = q(c.r);
    p[1] = q(c.g);
    p[2] = q(c.b);
    p[3] = q(a);
}

template <class F>
RgbaImage paint(int size, F&& f) {
    // u and v are taken at texel centres and so stay strictly between 0 and 1: at size 4 they are
    // 0.125, 0.375, 0.625 and 0.875. The patterns rely on this when they turn u * 8 into a cell
    // number. x and y are passed too, for grain.
    RgbaImage img(size, size);
    float inv = 1.0f / float(size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            put(img, x, y, f((float(x) + 0.5f) * inv, (float(y) + 0.5f) * inv, x, y));
    return img;
}

// Fine grain that is independent per texel (gravel, paint flakes).
float grain(int x, int y, uint32_t seed) {
    return hash01(uint32_t(x), uint32_t(y), seed);
}

RgbaImage asphalt(int n) {
    return paint(n, [](float u, float v, int x, int y) {
        float patches = tileFbm(u, v, 4, 3, 0.5f, 11);
        float mid = tileNoise(u, v, 32, 12);
        float g = grain(x, y, 13);
        // About 7% of the texels become bright stones and 5% dark pits; the rest only get the weak
        // grain term.
        float stone = g > 0.93f ? 0.10f : (g < 0.05f ? -0.06f : 0.0f);
        float l =
            0.26f + 0.06f * (patches - 0.5f) + 0.035f * (mid - 0.5f) + 0.05f * (g - 0.5f) + stone;
        return Rgb{l * 0.97f, l, l * 1.04f};
    });
}

RgbaImage grass(int n) {
    const Rgb dark{0.20f, 0.38f, 0.12f}, light{0.36f, 0.56f, 0.20f}, dry{0.52f, 0.56f, 0.26f};
    return paint(n, [&](float u, float v, int x, int y) {
        // Only fine detail: large blotches would show the repeat across a field.
        float mid = tileFbm(u, v, 16, 2, 0.5f, 22);
        float fine = tileNoise(u, v, 64, 24);
        float g = grain(x, y, 23);
        Rgb c = mixRgb(dark, light, std::clamp(0.25f + 0.45f * mid + 0.3f * fine, 0.0f, 1.0f));
        // Dry blades appear only where the fine noise passes 0.75: at 0.85 the blend is 0.15, and
        // from 0.95 up it is held at 0.3.
        c = mixRgb(c, dry, std::clamp((fine - 0.75f) * 1.5f, 0.0f, 0.3f));
        return scale(c, 0.9f + 0.2f * g);
    });
}

RgbaImage dirt(int n) {
    const Rgb a{0.42f, 0.32f, 0.22f}, b{0.58f, 0.47f, 0.33f};
    return paint(n, [&](float u, float v, int x, int y) {
        float big = tileFbm(u, v, 4, 4, 0.55f, 31);
        float g = grain(x, y, 32);
        Rgb c = mixRgb(a, b, big);
        // The brightest 5% of the grain reads as pebbles. The final scale applies to them as well,
        // so they end up about 1.36 times the base colour.
        if (g > 0.95f) c = scale(c, 1.25f);
        return scale(c, 0.9f + 0.2f * g);
    });
}

RgbaImage kerb(int n) {
    // One repeat is a red block and a white block along u; the edges across v are
    // shaded so the kerb reads as raised.
    const Rgb red{0.80f, 0.10f, 0.08f}, white{0.93f, 0.93f, 0.90f};
    return paint(n, [&](float u, float v, int x, int y) {
        float edge = std::min(v, 1.0f - v);
        // The bevel reaches full brightness an eighth of the way in from either edge; at the very
        // edge the shade falls to 0.72.
        float bevel = std::clamp(edge * 8.0f, 0.0f, 1.0f);
        float seam =
            std::abs(std::fmod(u * 2.0f + 1.0f, 1.0f) - 0.5f);  // distance from a block join
        Rgb c = u < 0.5f ? red : white;
        float shade = 0.72f + 0.28f * bevel;
        if (seam > 0.485f) shade *= 0.8f;
        return scale(c, shade * (0.95f + 0.1f * grain(x, y, 41)));
    });
}

RgbaImage barrier(int n) {
    // A guard wall: red and white panels along u over a dark foot, with a bright top rail
    // and a bolt line, so a wall reads clearly at speed.
    const Rgb red{0.78f, 0.12f, 0.10f}, white{0.92f, 0.92f, 0.92f}, foot{0.18f, 0.18f, 0.20f},
        rail{0.80f, 0.82f, 0.85f};
    return paint(n, [&](float u, float v, int x, int y) {
        Rgb c = u < 0.5f ? red : white;
        // Largest, 0.5, at the panel joins u = 0 and u = 0.5, and 0 in the middle of a panel. With
        // 128 texels the test below darkens one texel on each side of a join: 0.492 passes, the
        // next one at 0.477 does not.
        float seam = std::abs(std::fmod(u * 2.0f + 1.0f, 1.0f) - 0.5f);
        if (seam > 0.48f) c = scale(c, 0.6f);
        float h = v;  // v = 0 at the foot
        // The foot and rail replace the colour, so joins show only between them. Bolts scale it
        // instead and keep the panel's red or white, eight to a repeat.
        if (h < 0.16f)
            c = foot;
        else if (h > 0.88f)
            c = scale(rail, 0.9f + 0.1f * std::sin(h * 60.0f));
        else if (std::abs(h - 0.52f) < 0.025f && std::fmod(u * 8.0f, 1.0f) < 0.12f)
            c = scale(c, 0.5f);
        return scale(c, 0.94f + 0.1f * grain(x, y, 51));
    });
}

RgbaImage checker(int n) {
    return paint(n, [&](float u, float v, int x, int y) {
        int cx = int(u * 8.0f), cy = int(v * 8.0f);
        // Eight squares a side is an even count, so the alternation carries on across the repeat.
        float l = ((cx + cy) & 1) ? 0.92f : 0.08f;
        l *= 0.95f + 0.1f * grain(x, y, 61);
        return Rgb{l, l, l};
    });
}

RgbaImage rubber(int n) {
    // Tread blocks across v (the tyre's width) repeating along u (around the tyre).
    return paint(n, [&](float u, float v, int x, int y) {
        // Past the middle of v the blocks shift by half a block, which staggers the two halves of
        // the tread. Sixteen whole blocks along u keep the repeat unbroken.
        float block = std::fmod(u * 16.0f + (v > 0.5f ? 0.5f : 0.0f), 1.0f);
        bool groove = block < 0.18f || std::abs(v - 0.5f) < 0.04f;
        float l = groove ? 0.05f : 0.13f;
        return Rgb{l, l, l * 1.05f};
    });
}

RgbaImage paintFlakes(int n) {
    return paint(n, [&](float u, float v, int x, int y) {
        float l = 0.96f + 0.04f * grain(x, y, 71);
        return Rgb{l, l, l};
    });
}

RgbaImage white4() {
    RgbaImage img(4, 4);
    std::fill(img.pixels.begin(), img.pixels.end(), uint8_t(255));
    return img;
}

}  // namespace

// Blends the hashed values of the four lattice corners around the point. The smooth weights
// flatten out at each lattice line, so no creases show there. period must be above zero, since the
// corners are wrapped by it.
float tileNoise(float x, float y, int period, uint32_t seed) {
    float fx = x * float(period), fy = y * float(period);
    float ix = std::floor(fx), iy = std::floor(fy);
    float tx = smooth(fx - ix), ty = smooth(fy - iy);
    auto cell = [&](int cx, int cy) {
        // The remainder of a negative number is negative in C++, hence the second step: with
        // period 4, cell -1 becomes 3 and cell 4 becomes 0. That wrap is what makes opposite edges
        // meet.
        uint32_t wx = uint32_t(((cx % period) + period) % period);
        uint32_t wy = uint32_t(((cy % period) + period) % period);
        return hash01(wx, wy, seed);
    };
    int x0 = int(ix), y0 = int(iy);
    float a = cell(x0, y0), b = cell(x0 + 1, y0), c = cell(x0, y0 + 1), d = cell(x0 + 1, y0 + 1);
    return mix(mix(a, b, tx), mix(c, d, tx), ty);
}

float tileFbm(float x, float y, int period, int octaves, float gain, uint32_t seed) {
    float sum = 0, amp = 1, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        // Doubling a whole period keeps every octave tileable, and the seed step gives each octave
        // its own lattice values.
        sum += amp * tileNoise(x, y, period << i, seed + uint32_t(i) * 101u);
        norm += amp;
        amp *= gain;
    }
    // Dividing by the summed amplitudes brings the result back to 0..1: three octaves at gain 0.5
    // add up to 1.75. At least one octave is needed, or this is 0 / 0.
    return sum / norm;
}

namespace {
// Pictures drawn top row first, turned into texture order (row 0 at v = 0).
RgbaImage flipped(RgbaImage img) {
    // Four bytes per pixel. The loop stops at half the height because each swap places two rows;
    // going further would undo the flip. The middle row of an odd height stays put.
    const size_t row = size_t(img.width) * 4;
    for (int y = 0; y < img.height / 2; ++y)
        std::swap_ranges(img.pixels.begin() + std::ptrdiff_t(row * size_t(y)),
                         img.pixels.begin() + std::ptrdiff_t(row * size_t(y + 1)),
                         img.pixels.begin() + std::ptrdiff_t(row * size_t(img.height - 1 - y)));
    return img;
}
}  // namespace

namespace {

// What a mirror shows without a live view: the road's grey at the bottom, a pale horizon
// a third of the way up and the sky deepening above (texture order: row 0 at the bottom).
RgbaImage mirrorGradient(int size) {
    RgbaImage img(4, size);
    const Vec3 road(0.36f, 0.37f, 0.36f), horizon(0.80f, 0.85f, 0.90f), sky(0.45f, 0.62f, 0.85f);
    for (int y = 0; y < size; ++y) {
        float v = (float(y) + 0.5f) / float(size);
        // Each band starts from the colour the one before ended on, so there is no step at 0.33 or
        // 0.38.
        Vec3 c = v < 0.33f   ? glm::mix(road, road * 1.15f, v / 0.33f)
                 : v < 0.38f ? glm::mix(road * 1.15f, horizon, (v - 0.33f) / 0.05f)
                             : glm::mix(horizon, sky, (v - 0.38f) / 0.62f);
        for (int x = 0; x < 4; ++x) {
            uint8_t* p = img.at(x, y);
            for (int k = 0; k < 3; ++k)
                p[k] = uint8_t(std::lround(std::clamp(c[k], 0.0f, 1.0f) * 255));
            p[3] = 255;
        }
    }
    return img;
}

}  // namespace

// The size is a base that kinds scale to their detail: 256 gives 64 for a kerb, 128 for a barrier
// and a request of 512 for the boards. The lower limits keep small requests from losing the
// pattern.
RgbaImage makeSurfaceTexture(SurfaceKind kind, int size) {
    switch (kind) {
        case SurfaceKind::Asphalt:
            return asphalt(size);
        case SurfaceKind::Grass:
            return grass(size);
        case SurfaceKind::Dirt:
            return dirt(size);
        case SurfaceKind::Kerb:
            return kerb(std::max(16, size / 4));
        case SurfaceKind::Barrier:
            return barrier(std::max(16, size / 2));
        case SurfaceKind::Checker:
            return checker(std::max(16, size / 4));
        case SurfaceKind::Rubber:
            return rubber(std::max(16, size / 4));
        case SurfaceKind::Paint:
            return paintFlakes(std::max(16, size / 4));
        case SurfaceKind::Boards:
            return flipped(makeBoardAtlas(std::max(64, 2 * size)));
        case SurfaceKind::Crowd:
            return flipped(makeCrowdTexture(size));
        case SurfaceKind::Mirror:
            return mirrorGradient(std::max(16, size / 4));
        case SurfaceKind::Plain:
        case SurfaceKind::Glass:
        case SurfaceKind::Chrome:
        case SurfaceKind::Emissive:
            return white4();
    }
    // Reached only by a value that matches no case.
    return white4();
}

RgbaImage makeCloudTexture(int size, float cover) {
    RgbaImage img(size, size);
    float inv = 1.0f / float(size);
    // More cover lowers the noise level at which cloud begins. At 0.45 the threshold is 0.55, so
    // alpha starts at n = 0.5225 and is full at about 0.856.
    float threshold = 1.0f - std::clamp(cover, 0.0f, 1.0f);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float u = (float(x) + 0.5f) * inv, v = (float(y) + 0.5f) * inv;
            float n = tileFbm(u, v, 4, 5, 0.5f, 91);
            float d = std::clamp((n - threshold * 0.55f - 0.22f) * 3.0f, 0.0f, 1.0f);
            float shade = 0.82f + 0.18f * tileFbm(u, v, 8, 2, 0.5f, 92);
            // The colour stays near white even where alpha is 0, so filtering between texels
            // brings no dark fringe. The polynomial eases the density in and out at the cloud
            // edges.
            put(img, x, y, Rgb{shade, shade, shade * 1.02f}, d * d * (3 - 2 * d));
        }
    return img;
}

}  // namespace lap
