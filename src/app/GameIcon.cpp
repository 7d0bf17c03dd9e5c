#include "app/GameIcon.h"

#include <algorithm>
#include <cmath>

namespace lap {

namespace {

struct Rgba {
    float r, g, b, a;
};

Rgba hex(unsigned v) {
    return {float((v >> 16) & 255) / 255, float((v >> 8) & 255) / 255, float(v & 255) / 255, 1};
}

// The picture at one point of the unit square (y down); the shapes match the SVG file.
Rgba iconAt(float x, float y) {
    // The badge: a rounded square with a blue gradient.
    const float inset = 0.04f, radius = 0.2f;
    float qx = std::max(std::abs(x - 0.5f) - (0.5f - inset - radius), 0.0f);
    float qy = std::max(std::abs(y - 0.5f) - (0.5f - inset - radius), 0.0f);
    if (std::hypot(qx, qy) > radius) return {0, 0, 0, 0};
    float t = std::clamp((y - inset) / (1 - 2 * inset), 0.0f, 1.0f);
    Rgba top = hex(0x2a6fc0), bottom = hex(0x0b1f3a);
    Rgba c{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
           top.b + (bottom.b - top.b) * t, 1};

    // The road: a wide bend round a point below and right of the badge, white edges.
    float d = std::hypot(x - 0.95f, y - 1.05f) - 0.62f;
    if (std::abs(d) < 0.1f) c = hex(0x3a3d42);
    if (std::abs(std::abs(d) - 0.0875f) < 0.0125f) c = hex(0xf2f2f2);
    // A red car on it, seen from above.
    float cx = x - 0.60f, cy = y - 0.52f;
    float along = cx * 0.83f - cy * 0.55f, across = cx * 0.55f + cy * 0.83f;
    if (std::abs(along) < 0.075f && std::abs(across) < 0.042f) c = hex(0xd8261c);
    if (std::abs(along - 0.012f) < 0.03f && std::abs(across) < 0.03f) c = hex(0x8fc4ff);

    // The chequered flag on its pole.
    if (x > 0.14f && x < 0.165f && y > 0.14f && y < 0.64f) c = hex(0xd9dde3);
    if (x >= 0.165f && x < 0.485f && y >= 0.16f && y < 0.40f) {
        int col = int((x - 0.165f) / 0.08f), row = int((y - 0.16f) / 0.08f);
        c = (col + row) % 2 ? hex(0x111111) : hex(0xffffff);
    }
    return c;
}

}  // namespace

RgbaImage drawGameIcon(int size) {
    RgbaImage img(size, size);
    const int n = 4;  // samples per pixel edge: smooth edges at every size
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            Rgba sum{0, 0, 0, 0};
            for (int sy = 0; sy < n; ++sy)
                for (int sx = 0; sx < n; ++sx) {
                    Rgba s = iconAt((float(px) + (float(sx) + 0.5f) / n) / float(size),
                                    (float(py) + (float(sy) + 0.5f) / n) / float(size));
                    // Premultiplied, so the edge pixels do not darken.
                    sum = {sum.r + s.r * s.a, sum.g + s.g * s.a, sum.b + s.b * s.a, sum.a + s.a};
                }
            uint8_t* p = img.at(px, py);
            float a = sum.a / float(n * n);
            auto channel = [&](float premultiplied) {
                return uint8_t(std::lround(
                    std::clamp(a > 0 ? premultiplied / sum.a : 0.0f, 0.0f, 1.0f) * 255));
            };
            p[0] = channel(sum.r);
            p[1] = channel(sum.g);
            p[2] = channel(sum.b);
            p[3] = uint8_t(std::lround(a * 255));
        }
    return img;
}

}  // namespace lap
