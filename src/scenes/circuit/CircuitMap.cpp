// The top-down picture of the circuit: the road in light grey with a dark rim on a
// transparent background, and the start line chequered across it.
#include <algorithm>
#include <cmath>
#include <limits>

#include "scenes/circuit/CircuitBuild.h"

namespace lap::circuit {

namespace {

float segmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 ab = b - a;
    float len2 = glm::dot(ab, ab);
    float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + ab * t));
}

}  // namespace

CircuitMap drawCircuitMap(const CentreLine& line, int size, bool pixels) {
    const float hw = line.halfWidth();
    Vec2 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    std::vector<Vec2> pts;
    for (float s = 0; s < line.length(); s += 2.0f) {
        Vec3 p = line.positionAt(s);
        pts.push_back({p.x, p.z});
        lo = glm::min(lo, pts.back());
        hi = glm::max(hi, pts.back());
    }
    pts.push_back(pts.front());
    float extent = std::max(hi.x - lo.x, hi.y - lo.y) + 2 * hw;
    extent *= 1.08f;  // a margin all round
    Vec2 centre = 0.5f * (lo + hi);

    CircuitMap map;
    map.size = size;
    map.metresPerPixel = extent / float(size);
    map.worldMin = centre - Vec2(0.5f * extent);

    if (!pixels) {
        auto blank = std::make_shared<Texture>();
        blank->width = blank->height = size;
        blank->revision = 1;
        map.picture = blank;
        return map;
    }

    auto toPixel = [&](Vec2 w) { return Vec2(map.pixelOf({w.x, 0, w.y})); };
    const float roadR = std::max(1.5f, hw / map.metresPerPixel);
    const float rimR = roadR + std::max(1.5f, 0.35f * roadR);
    std::vector<float> road(size_t(size * size), 0.0f), rim(road.size(), 0.0f);
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        Vec2 a = toPixel(pts[i]), b = toPixel(pts[i + 1]);
        int x0 = std::max(0, int(std::floor(std::min(a.x, b.x) - rimR - 1)));
        int x1 = std::min(size - 1, int(std::ceil(std::max(a.x, b.x) + rimR + 1)));
        int y0 = std::max(0, int(std::floor(std::min(a.y, b.y) - rimR - 1)));
        int y1 = std::min(size - 1, int(std::ceil(std::max(a.y, b.y) + rimR + 1)));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                float d = segmentDistance({float(x) + 0.5f, float(y) + 0.5f}, a, b);
                size_t k = size_t(y * size + x);
                road[k] = std::max(road[k], std::clamp(roadR + 0.5f - d, 0.0f, 1.0f));
                rim[k] = std::max(rim[k], std::clamp(rimR + 0.5f - d, 0.0f, 1.0f));
            }
        }
    }

    auto tex = std::make_shared<Texture>();
    tex->width = tex->height = size;
    tex->rgba.assign(size_t(size * size * 4), 0);
    tex->revision = 1;
    // The start line: a strip across the road, two squares deep.
    TrackFrame f = line.frameAt(0);
    Vec2 c = toPixel({f.position.x, f.position.z});
    Vec2 along = glm::normalize(Vec2(f.tangent.x, -f.tangent.z));  // picture y runs south
    Vec2 across(-along.y, along.x);
    const float depth = std::max(4.0f, 3.0f / map.metresPerPixel);
    const float square = 0.5f * depth;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            size_t k = size_t(y * size + x);
            float rr = rim[k], rd = road[k];
            // Road over rim, both over transparent.
            float r = 24, g = 26, bl = 30, a = 235 * rr;
            float lr = 232, lg = 232, lb = 236;
            Vec2 p = Vec2(float(x) + 0.5f, float(y) + 0.5f) - c;
            float u = glm::dot(p, along), v = glm::dot(p, across);
            if (std::abs(u) <= 0.5f * depth + 0.5f && std::abs(v) <= roadR) {
                bool dark =
                    (int(std::floor(u / square + 8)) + int(std::floor(v / square + 64))) % 2;
                lr = lg = lb = dark ? 20.0f : 250.0f;
            }
            float outA = rd + (a / 255.0f) * (1 - rd);
            if (outA <= 0) continue;
            float cr = (lr * rd + r * (a / 255.0f) * (1 - rd)) / outA;
            float cg = (lg * rd + g * (a / 255.0f) * (1 - rd)) / outA;
            float cb = (lb * rd + bl * (a / 255.0f) * (1 - rd)) / outA;
            unsigned char* px = &tex->rgba[k * 4];
            px[0] = (unsigned char)std::lround(std::clamp(cr, 0.0f, 255.0f));
            px[1] = (unsigned char)std::lround(std::clamp(cg, 0.0f, 255.0f));
            px[2] = (unsigned char)std::lround(std::clamp(cb, 0.0f, 255.0f));
            px[3] = (unsigned char)std::lround(std::clamp(outA * 255.0f, 0.0f, 255.0f));
        }
    }
    map.picture = tex;
    return map;
}

}  // namespace lap::circuit
