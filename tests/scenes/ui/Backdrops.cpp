#include "Backdrops.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace lap::backdrop {

namespace {
float smooth(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}
Vec3 mix(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}

float roundBox(Vec2 p, Vec2 centre, Vec2 half, float r) {
    Vec2 q = glm::abs(p - centre) - half + Vec2(r);
    return std::min(std::max(q.x, q.y), 0.0f) + glm::length(glm::max(q, Vec2(0))) - r;
}
float circle(Vec2 p, Vec2 c, float r) {
    return glm::length(p - c) - r;
}
// Convex polygon, counter-clockwise: the largest signed distance to its edges' lines.
float polygon(Vec2 p, const Vec2* v, int n) {
    float d = -1e9f;
    for (int i = 0; i < n; ++i) {
        Vec2 a = v[i], b = v[(i + 1) % n];
        Vec2 e = glm::normalize(b - a);
        Vec2 outward(e.y, -e.x);
        d = std::max(d, glm::dot(p - a, outward));
    }
    return d;
}
// Coverage of a shape at signed distance d (one pixel of smoothing).
float cover(float d) {
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}

// A stand-in sports car seen from the side, in reference pixels around the point where
// its wheels meet the ground (x forward to the right, y up).
Vec3 paintCar(Vec3 c, Vec2 p) {
    // Shadow on the turntable.
    float sh = std::hypot(p.x / 310.0f, (p.y - 4) / 24.0f);
    c *= 1 - 0.55f * (1 - smooth(0.6f, 1.0f, sh));
    const Vec2 wheels[2] = {{-172, 40}, {178, 40}};
    float lower = roundBox(p, {0, 68}, {284, 32}, 24);
    float nose = polygon(
        p, std::array<Vec2, 4>{Vec2(150, 34), Vec2(286, 40), Vec2(280, 86), Vec2(150, 108)}.data(),
        4);
    lower = std::min(lower, nose - 6);
    for (const Vec2& w : wheels) lower = std::max(lower, -circle(p, w, 52));
    const Vec2 cabinPts[4] = {{-206, 98}, {160, 98}, {52, 154}, {-118, 156}};
    float cabin = polygon(p, cabinPts, 4) - 8;
    float body = std::min(lower, cabin);
    if (body < 1.5f) {
        float t = std::clamp((p.y - 34) / 130.0f, 0.0f, 1.0f);
        Vec3 paint = mix(Vec3(0.5f, 0.04f, 0.04f), Vec3(0.93f, 0.2f, 0.12f), t);
        // A highlight along the shoulder line, a white stripe low on the side.
        paint =
            mix(paint, Vec3(1.0f, 0.62f, 0.52f), 0.55f * (1 - smooth(0, 10, std::fabs(p.y - 100))));
        if (std::fabs(p.y - 62) < 5 && std::fabs(p.x) < 240) paint = Vec3(0.95f);
        // Windows: the cabin inset, with the pillar between them.
        const Vec2 glassPts[4] = {{-180, 104}, {140, 104}, {46, 146}, {-108, 148}};
        float glass = polygon(p, glassPts, 4);
        if (glass < 1 && std::fabs(p.x + 14) > 5) {
            Vec3 g = mix(Vec3(0.06f, 0.08f, 0.12f), Vec3(0.36f, 0.44f, 0.56f),
                         smooth(-60, 80, p.x - 1.3f * (p.y - 100)) * 0.6f);
            paint = mix(paint, g, cover(glass));
        }
        // Lights.
        if (std::hypot((p.x - 270) / 12.0f, (p.y - 78) / 8.0f) < 1)
            paint = Vec3(1.0f, 0.96f, 0.82f);
        if (std::hypot((p.x + 274) / 8.0f, (p.y - 82) / 7.0f) < 1)
            paint = Vec3(0.95f, 0.08f, 0.06f);
        c = mix(c, paint, cover(body));
    }
    for (const Vec2& w : wheels) {
        float d = circle(p, w, 44);
        if (d > 1.5f) continue;
        Vec3 tyre(0.05f, 0.05f, 0.06f);
        float r = glm::length(p - w);
        if (r < 30) {
            // The rim: silver with five spokes and a dark hub.
            float a = std::atan2(p.y - w.y, p.x - w.x);
            float spoke = std::fabs(std::sin(a * 2.5f));
            tyre = mix(Vec3(0.82f, 0.84f, 0.88f), Vec3(0.25f, 0.26f, 0.3f),
                       smooth(0.25f, 0.4f, spoke) * smooth(8, 12, r));
            if (r > 27) tyre = Vec3(0.6f, 0.62f, 0.66f);
        }
        c = mix(c, tyre, cover(d));
    }
    return c;
}
}  // namespace

TexturePtr paintShowroom(bool withCar, int W, int H) {
    auto tex = std::make_shared<Texture>();
    tex->width = W;
    tex->height = H;
    tex->rgba.resize(size_t(W) * size_t(H) * 4);
    const float k = float(H) / 720.0f;
    const float horizon = 300 * k;  // rows from the top
    const Vec2 centre(818 * k, 418 * k);
    const Vec2 radii(343 * k, 74 * k);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            float fx = float(x), fy = float(y);
            Vec3 c;
            if (fy < horizon) {
                // The wall: deep blue-grey, a warm light pool behind the car, slats.
                float t = fy / horizon;
                c = mix(Vec3(0.05f, 0.06f, 0.1f), Vec3(0.13f, 0.14f, 0.2f), t);
                float pool = std::hypot((fx - centre.x) / (520 * k), (fy - horizon) / (260 * k));
                c = mix(c, Vec3(0.42f, 0.33f, 0.26f), 0.55f * (1 - smooth(0.0f, 1.0f, pool)));
                if (std::fmod(fx + 0.4f * fy, 96 * k) < 3 * k) c *= 0.82f;
            } else {
                // The floor: polished, darker towards the viewer, the spotlight on it.
                float t = (fy - horizon) / (float(H) - horizon);
                c = mix(Vec3(0.16f, 0.16f, 0.2f), Vec3(0.04f, 0.045f, 0.06f), t);
                float spot = std::hypot((fx - centre.x) / (640 * k), (fy - centre.y) / (190 * k));
                c = mix(c, Vec3(0.34f, 0.32f, 0.33f), 0.6f * (1 - smooth(0.0f, 1.0f, spot)));
            }
            // The turntable: a chrome disc seen from a little above, an amber edge ring.
            Vec2 d((fx - centre.x) / radii.x, (fy - centre.y) / radii.y);
            float r = std::hypot(d.x, d.y);
            Vec2 dSide((fx - centre.x) / radii.x, (fy - centre.y - 14 * k) / radii.y);
            float side = std::hypot(dSide.x, dSide.y);
            if (side < 1.0f && r >= 1.0f)
                c = mix(Vec3(0.35f, 0.36f, 0.4f), Vec3(0.95f, 0.62f, 0.14f),
                        smooth(0.6f, 1.0f, side));
            if (r < 1.0f) {
                float shine = 0.5f + 0.5f * std::cos(std::atan2(d.y, d.x) * 2 + 0.8f);
                c = mix(Vec3(0.48f, 0.5f, 0.56f), Vec3(0.78f, 0.8f, 0.86f),
                        0.35f * shine + 0.25f * (1 - r));
                if (r > 0.965f) c = Vec3(1.0f, 0.72f, 0.18f);
                // The car's shadow pool in the middle.
                c *= 1 - 0.45f * (1 - smooth(0.2f, 0.75f, r));
            }
            // The car on it, side on (y up from the ground line through the disc's centre).
            if (withCar) c = paintCar(c, Vec2(fx - centre.x, centre.y - fy) / k);
            unsigned char* p = &tex->rgba[(size_t(y) * size_t(W) + size_t(x)) * 4];
            p[0] = (unsigned char)(std::clamp(c.x, 0.0f, 1.0f) * 255);
            p[1] = (unsigned char)(std::clamp(c.y, 0.0f, 1.0f) * 255);
            p[2] = (unsigned char)(std::clamp(c.z, 0.0f, 1.0f) * 255);
            p[3] = 255;
        }
    return tex;
}

}  // namespace lap::backdrop
