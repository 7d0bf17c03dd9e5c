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

Vec2 pixelOf(const CircuitMap& map, Vec2 w) {
    return Vec2(map.pixelOf({w.x, 0, w.y}));
}

// The centre line every 2 m in world x, z, closed back to its start.
std::vector<Vec2> outline(const CentreLine& line) {
    std::vector<Vec2> pts;
    for (float s = 0; s < line.length(); s += 2.0f) {
        Vec3 p = line.positionAt(s);
        pts.push_back({p.x, p.z});
    }
    pts.push_back(pts.front());
    return pts;
}

// A square over the outline with the road's half width and a margin all round.
CircuitMap frame(const std::vector<Vec2>& pts, float hw, int size) {
    Vec2 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        lo = glm::min(lo, pts[i]);
        hi = glm::max(hi, pts[i]);
    }
    float extent = std::max(hi.x - lo.x, hi.y - lo.y) + 2 * hw;
    extent *= 1.08f;  // a margin all round
    Vec2 centre = 0.5f * (lo + hi);

    CircuitMap map;
    map.size = size;
    map.metresPerPixel = extent / float(size);
    map.worldMin = centre - Vec2(0.5f * extent);
    return map;
}

// How much of each pixel the road and its rim cover (0 to 1), with their radii in pixels.
struct Coverage {
    float roadR, rimR;
    std::vector<float> road, rim;
};

Coverage cover(const std::vector<Vec2>& pts, const CircuitMap& map, float hw) {
    const int size = map.size;
    Coverage cv;
    cv.roadR = std::max(1.5f, hw / map.metresPerPixel);
    cv.rimR = cv.roadR + std::max(1.5f, 0.35f * cv.roadR);
    const float roadR = cv.roadR, rimR = cv.rimR;
    cv.road.assign(size_t(size * size), 0.0f);
    cv.rim.assign(cv.road.size(), 0.0f);
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        Vec2 a = pixelOf(map, pts[i]), b = pixelOf(map, pts[i + 1]);
        int x0 = std::max(0, int(std::floor(std::min(a.x, b.x) - rimR - 1)));
        int x1 = std::min(size - 1, int(std::ceil(std::max(a.x, b.x) + rimR + 1)));
        int y0 = std::max(0, int(std::floor(std::min(a.y, b.y) - rimR - 1)));
        int y1 = std::min(size - 1, int(std::ceil(std::max(a.y, b.y) + rimR + 1)));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                float d = segmentDistance({float(x) + 0.5f, float(y) + 0.5f}, a, b);
                size_t k = size_t(y * size + x);
                cv.road[k] = std::max(cv.road[k], std::clamp(roadR + 0.5f - d, 0.0f, 1.0f));
                cv.rim[k] = std::max(cv.rim[k], std::clamp(rimR + 0.5f - d, 0.0f, 1.0f));
            }
        }
    }
    return cv;
}

// The start line's chequer: a strip across the road, two squares deep, centred on the line's
// start with `along` the race direction in picture coordinates.
struct StartLine {
    Vec2 centre, along, across;
    float depth, square, halfWidth;

    // Whether the pixel centre `q` lies on the strip, and if so whether on a dark square.
    bool covers(Vec2 q, bool& dark) const {
        Vec2 p = q - centre;
        float u = glm::dot(p, along), v = glm::dot(p, across);
        if (!(std::abs(u) <= 0.5f * depth + 0.5f && std::abs(v) <= halfWidth)) return false;
        dark = (int(std::floor(u / square + 8)) + int(std::floor(v / square + 64))) % 2;
        return true;
    }
};

StartLine startLine(const CentreLine& line, const CircuitMap& map, float roadR) {
    StartLine s;
    TrackFrame f = line.frameAt(0);
    s.centre = pixelOf(map, {f.position.x, f.position.z});
    s.along = glm::normalize(Vec2(f.tangent.x, -f.tangent.z));  // picture y runs south
    s.across = Vec2(-s.along.y, s.along.x);
    s.depth = std::max(4.0f, 3.0f / map.metresPerPixel);
    s.square = 0.5f * s.depth;
    s.halfWidth = roadR;
    return s;
}

// The picture's pixels: road over rim, both over transparent, the start line on the road.
void paint(Texture& tex, const Coverage& cv, const StartLine& start) {
    const int size = tex.width;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            size_t k = size_t(y * size + x);
            float rr = cv.rim[k], rd = cv.road[k];
            float r = 24, g = 26, bl = 30, a = 235 * rr;
            float lr = 232, lg = 232, lb = 236;
            bool dark = false;
            if (start.covers(Vec2(float(x) + 0.5f, float(y) + 0.5f), dark))
                lr = lg = lb = dark ? 20.0f : 250.0f;
            float outA = rd + (a / 255.0f) * (1 - rd);
            if (outA <= 0) continue;
            float cr = (lr * rd + r * (a / 255.0f) * (1 - rd)) / outA;
            float cg = (lg * rd + g * (a / 255.0f) * (1 - rd)) / outA;
            float cb = (lb * rd + bl * (a / 255.0f) * (1 - rd)) / outA;
            unsigned char* px = &tex.rgba[k * 4];
            px[0] = (unsigned char)std::lround(std::clamp(cr, 0.0f, 255.0f));
            px[1] = (unsigned char)std::lround(std::clamp(cg, 0.0f, 255.0f));
            px[2] = (unsigned char)std::lround(std::clamp(cb, 0.0f, 255.0f));
            px[3] = (unsigned char)std::lround(std::clamp(outA * 255.0f, 0.0f, 255.0f));
        }
    }
}

}  // namespace

CircuitMap drawCircuitMap(const CentreLine& line, int size, bool pixels) {
    const float hw = line.halfWidth();
    const std::vector<Vec2> pts = outline(line);
    CircuitMap map = frame(pts, hw, size);

    auto tex = std::make_shared<Texture>();
    tex->width = tex->height = size;
    tex->revision = 1;
    map.picture = tex;
    // Without pixels the picture keeps its size, so places on it stay where they are.
    if (!pixels) return map;

    const Coverage cv = cover(pts, map, hw);
    tex->rgba.assign(size_t(size * size * 4), 0);
    paint(*tex, cv, startLine(line, map, cv.roadR));
    return map;
}

}  // namespace lap::circuit
