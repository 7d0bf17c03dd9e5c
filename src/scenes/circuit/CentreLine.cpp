#include "scenes/circuit/CentreLine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lap {

namespace {

float cross2(const Vec2& a, const Vec2& b) {
    return a.x * b.y - a.y * b.x;
}

// Centripetal Catmull-Rom (Barry-Goldman form): no cusps or loops between control points
// however unevenly they are spaced.
Vec2 catmullRom(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float u) {
    auto knot = [](const Vec2& a, const Vec2& b) {
        return std::max(std::sqrt(glm::length(b - a)), 1e-4f);
    };
    float t0 = 0, t1 = t0 + knot(p0, p1), t2 = t1 + knot(p1, p2), t3 = t2 + knot(p2, p3);
    float t = t1 + (t2 - t1) * u;
    Vec2 a1 = (t1 - t) / (t1 - t0) * p0 + (t - t0) / (t1 - t0) * p1;
    Vec2 a2 = (t2 - t) / (t2 - t1) * p1 + (t - t1) / (t2 - t1) * p2;
    Vec2 a3 = (t3 - t) / (t3 - t2) * p2 + (t - t2) / (t3 - t2) * p3;
    Vec2 b1 = (t2 - t) / (t2 - t0) * a1 + (t - t0) / (t2 - t0) * a2;
    Vec2 b2 = (t3 - t) / (t3 - t1) * a2 + (t - t1) / (t3 - t1) * a3;
    return (t2 - t) / (t2 - t1) * b1 + (t - t1) / (t2 - t1) * b2;
}

// Values given at stations (ascending, within [0, length)) joined by straight lines, the
// last one back to the first around the lap.
std::vector<float> periodicLinear(const std::vector<float>& at, const std::vector<float>& v,
                                  size_t n, float step, float length) {
    std::vector<float> out(n, 0.0f);
    if (at.empty()) return out;
    if (at.size() == 1) {
        std::fill(out.begin(), out.end(), v[0]);
        return out;
    }
    for (size_t j = 0; j < n; ++j) {
        float s = float(j) * step;
        // The last key at or before s; before the first key, the last key of the lap.
        size_t k2 = size_t(std::upper_bound(at.begin(), at.end(), s) - at.begin());
        size_t k = k2 == 0 ? at.size() - 1 : k2 - 1;
        k2 %= at.size();
        float span = at[k2] - at[k];
        if (span <= 0) span += length;
        float d = s - at[k];
        if (d < 0) d += length;
        float f = std::clamp(d / span, 0.0f, 1.0f);
        out[j] = v[k] + (v[k2] - v[k]) * f;
    }
    return out;
}

// Moving average over `window` metres around the lap (a piecewise straight profile comes
// out with parabolic blends of that length at every kink).
std::vector<float> boxFilter(const std::vector<float>& v, float window, float step) {
    size_t n = v.size();
    int half = int(std::lround(window / step / 2));
    if (half <= 0 || n == 0) return v;
    std::vector<double> prefix(n + 1, 0.0);
    for (size_t i = 0; i < n; ++i) prefix[i + 1] = prefix[i] + v[i];
    auto sum = [&](long a, long b) {  // inclusive range, any integers: folds around the lap
        double total = 0;
        long len = long(n);
        long count = b - a + 1;
        long laps = count / len;
        total += double(laps) * prefix[n];
        long rem = count - laps * len;
        long start = ((a % len) + len) % len;
        long end = start + rem;  // exclusive
        if (end <= len) {
            total += prefix[size_t(end)] - prefix[size_t(start)];
        } else {
            total += prefix[n] - prefix[size_t(start)] + prefix[size_t(end - len)];
        }
        return total;
    };
    std::vector<float> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = float(sum(long(i) - half, long(i) + half) / double(2 * half + 1));
    return out;
}

std::vector<float> minFilter(const std::vector<float>& v, float window, float step) {
    size_t n = v.size();
    int half = int(std::lround(window / step / 2));
    std::vector<float> out(n);
    for (size_t i = 0; i < n; ++i) {
        float m = v[i];
        for (long d = -half; d <= half; ++d)
            m = std::min(m, v[size_t((long(i) + d + long(n)) % long(n))]);
        out[i] = m;
    }
    return out;
}

}  // namespace

CentreLine::CentreLine(const CircuitData& data, float step)
    : step_(step), halfWidth_(data.roadWidth * 0.5f), runoff_(data.runoffWidth) {
    buildSpline(data);
    buildProfiles(data);
    buildRunoff(data);
    buildGrid();
}

void CentreLine::buildSpline(const CircuitData& data) {
    const auto& cp = data.centreLine;
    size_t n = cp.size();
    auto P = [&](long i) { return cp[size_t((i % long(n) + long(n)) % long(n))].xz; };

    // Dense table of (parameter, distance) to turn distance into spline parameter.
    constexpr int kSub = 128;
    std::vector<float> dist;
    dist.reserve(n * kSub + 1);
    dist.push_back(0);
    stations_.assign(n, 0);
    Vec2 prev = P(0);
    for (size_t seg = 0; seg < n; ++seg) {
        stations_[seg] = dist.back();
        for (int k = 1; k <= kSub; ++k) {
            Vec2 q = catmullRom(P(long(seg) - 1), P(long(seg)), P(long(seg) + 1), P(long(seg) + 2),
                                float(k) / kSub);
            dist.push_back(dist.back() + glm::length(q - prev));
            prev = q;
        }
    }
    length_ = dist.back();
    size_t count = std::max<size_t>(8, size_t(std::lround(length_ / step_)));
    step_ = length_ / float(count);
    samples_.assign(count, Sample{});
    size_t t = 0;
    for (size_t j = 0; j < count; ++j) {
        float s = float(j) * step_;
        while (t + 1 < dist.size() && dist[t + 1] < s) ++t;
        float span = dist[t + 1] - dist[t];
        float f = span > 0 ? (s - dist[t]) / span : 0.0f;
        float param = (float(t) + f) / kSub;  // segment index + fraction
        size_t seg = std::min(size_t(param), n - 1);
        float u = param - float(seg);
        samples_[j].xz =
            catmullRom(P(long(seg) - 1), P(long(seg)), P(long(seg) + 1), P(long(seg) + 2), u);
    }
    for (size_t j = 0; j < count; ++j) {
        Vec2 a = samples_[(j + count - 1) % count].xz, b = samples_[(j + 1) % count].xz;
        samples_[j].dir = glm::normalize(b - a);
    }
    for (size_t j = 0; j < count; ++j) {
        Vec2 a = samples_[(j + count - 1) % count].dir, b = samples_[(j + 1) % count].dir;
        // Turning right (clockwise seen from above) is positive.
        samples_[j].curvature = -std::asin(std::clamp(cross2(a, b), -1.0f, 1.0f)) / (2 * step_);
    }
}

void CentreLine::buildProfiles(const CircuitData& data) {
    const auto& cp = data.centreLine;
    size_t n = samples_.size();
    std::vector<float> hAt, hVal, all, bank, line;
    for (size_t i = 0; i < cp.size(); ++i) {
        if (cp[i].height) {
            hAt.push_back(stations_[i]);
            hVal.push_back(*cp[i].height);
        }
        all.push_back(stations_[i]);
        bank.push_back(cp[i].bank);
        line.push_back(cp[i].line);
    }
    auto heights =
        boxFilter(periodicLinear(hAt, hVal, n, step_, length_), data.heightSmoothing, step_);
    auto banks = boxFilter(periodicLinear(all, bank, n, step_, length_), data.bankSmoothing, step_);
    auto lines = boxFilter(periodicLinear(all, line, n, step_, length_), data.lineSmoothing, step_);
    for (size_t j = 0; j < n; ++j) {
        samples_[j].height = heights[j];
        samples_[j].bank = banks[j];
        samples_[j].line = lines[j];
    }
    for (size_t j = 0; j < n; ++j)
        samples_[j].grade = (heights[(j + 1) % n] - heights[(j + n - 1) % n]) / (2 * step_);
}

void CentreLine::buildRunoff(const CircuitData& data) {
    // On the inside of a tight corner the barrier must stay clear of the corner's centre,
    // or its line would fold back on itself: the run-off there narrows.
    size_t n = samples_.size();
    std::vector<float> curv(n);
    for (size_t j = 0; j < n; ++j) curv[j] = samples_[j].curvature;
    curv = boxFilter(curv, 10.0f, step_);
    for (int side = 0; side < 2; ++side) {
        std::vector<float> room(n);
        for (size_t j = 0; j < n; ++j) {
            float k = side == 1 ? curv[j] : -curv[j];  // > 0: this side is the inside
            float allowed = data.runoffWidth;
            if (k > 1e-5f) allowed = 0.85f / k - halfWidth_ - kBarrierThickness;
            room[j] = std::clamp(allowed, kMinRunoff, data.runoffWidth);
        }
        // Erode, then average over the same window: the result never exceeds the room.
        room = boxFilter(minFilter(room, 16.0f, step_), 16.0f, step_);
        for (size_t j = 0; j < n; ++j) samples_[j].runoff[side] = room[j];
    }
}

float CentreLine::Segment::distance2(const Vec2& p, float& t) const {
    // Squared distance from p to the segment; t is where the closest point lies on it, 0 to 1.
    // Most segments a search looks at lie wholly to one side of p's foot: their end is known
    // without the division.
    float along = glm::dot(p - a, ab);
    if (!(len2 > 0) || along <= 0)
        t = 0.0f;
    else if (along >= len2)
        t = 1.0f;
    else
        t = std::clamp(along / len2, 0.0f, 1.0f);
    Vec2 d = p - (a + ab * t);
    return glm::dot(d, d);
}

void CentreLine::buildGrid() {
    Vec2 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (auto& s : samples_) {
        lo = glm::min(lo, s.xz);
        hi = glm::max(hi, s.xz);
    }
    gridMin_ = lo - Vec2(cell_);
    gridW_ = int((hi.x - gridMin_.x) / cell_) + 2;
    gridH_ = int((hi.y - gridMin_.y) / cell_) + 2;
    cells_.assign(size_t(gridW_ * gridH_), {});
    // The grid holds coarse segments of kCoarse samples each; a query refines the best one
    // over the fine samples around it.
    size_t n = samples_.size();
    for (size_t i = 0; i < n; i += kCoarse) {
        Vec2 mn(std::numeric_limits<float>::max()), mx(-std::numeric_limits<float>::max());
        for (size_t k = 0; k <= kCoarse; ++k) {
            mn = glm::min(mn, samples_[(i + k) % n].xz);
            mx = glm::max(mx, samples_[(i + k) % n].xz);
        }
        int x0 = int((mn.x - gridMin_.x) / cell_), x1 = int((mx.x - gridMin_.x) / cell_);
        int z0 = int((mn.y - gridMin_.y) / cell_), z1 = int((mx.y - gridMin_.y) / cell_);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) cells_[size_t(z * gridW_ + x)].push_back(uint32_t(i));
    }
    auto segment = [&](size_t from, size_t to) {
        Segment g;
        g.a = samples_[from].xz;
        g.ab = samples_[to].xz - g.a;
        g.len2 = glm::dot(g.ab, g.ab);
        return g;
    };
    fine_.resize(n);
    for (size_t i = 0; i < n; ++i) fine_[i] = segment(i, (i + 1) % n);
    chords_.clear();
    for (size_t i = 0; i < n; i += kCoarse) chords_.push_back(segment(i, (i + kCoarse) % n));
    // Rings to the nearest cell holding a chord, outward from those cells (a cell's eight
    // neighbours are one ring away).
    ringsToLine_.assign(cells_.size(), std::numeric_limits<uint16_t>::max());
    std::vector<size_t> front, next;
    for (size_t c = 0; c < cells_.size(); ++c)
        if (!cells_[c].empty()) {
            ringsToLine_[c] = 0;
            front.push_back(c);
        }
    for (uint16_t ring = 1; !front.empty() && ring < std::numeric_limits<uint16_t>::max(); ++ring) {
        next.clear();
        for (size_t c : front) {
            int x = int(c % size_t(gridW_)), z = int(c / size_t(gridW_));
            for (int dz = -1; dz <= 1; ++dz)
                for (int dx = -1; dx <= 1; ++dx) {
                    int nx = x + dx, nz = z + dz;
                    if (nx < 0 || nz < 0 || nx >= gridW_ || nz >= gridH_) continue;
                    size_t k = size_t(nz * gridW_ + nx);
                    if (ringsToLine_[k] <= ring) continue;
                    ringsToLine_[k] = ring;
                    next.push_back(k);
                }
        }
        front.swap(next);
    }
}

float CentreLine::wrap(float s) const {
    float r = std::fmod(s, length_);
    if (r < 0) r += length_;
    if (r >= length_) r -= length_;
    return r;
}

float CentreLine::ahead(float from, float to) const {
    return wrap(to - from);
}

CentreLine::Span CentreLine::spanAt(float s) const {
    float x = wrap(s) / step_;
    size_t i = std::min(size_t(x), samples_.size() - 1);
    float f = std::clamp(x - float(i), 0.0f, 1.0f);
    return {samples_[i], samples_[(i + 1) % samples_.size()], f};
}

inline void CentreLine::centreAndFlatRight(float s, Vec3& centre, Vec2& flatRight) const {
    const Span sp = spanAt(s);
    const Sample &a = sp.a, &b = sp.b;
    Vec2 xz = a.xz + (b.xz - a.xz) * sp.f;
    centre = Vec3(xz.x, a.height + (b.height - a.height) * sp.f, xz.y);
    Vec2 dir = headingAt(sp);
    flatRight = Vec2(dir.y, -dir.x);
}

TrackFrame CentreLine::frameAt(float s) const {
    const Span sp = spanAt(s);
    const Sample &a = sp.a, &b = sp.b;
    const float f = sp.f;
    auto mix = [f](float x, float y) { return x + (y - x) * f; };

    TrackFrame fr;
    fr.s = wrap(s);
    Vec2 xz = a.xz + (b.xz - a.xz) * f;
    fr.position = Vec3(xz.x, mix(a.height, b.height), xz.y);
    Vec2 dir = headingAt(sp);
    fr.grade = mix(a.grade, b.grade);
    fr.bank = mix(a.bank, b.bank);
    fr.curvature = mix(a.curvature, b.curvature);
    fr.racingLine = mix(a.line, b.line);
    fr.tangent = glm::normalize(Vec3(dir.x, fr.grade, dir.y));
    fr.flatRight = Vec3(dir.y, 0, -dir.x);
    Vec3 up0 = glm::normalize(glm::cross(fr.tangent, fr.flatRight));
    float b0 = fr.bank * kDegToRad;
    fr.right = std::cos(b0) * fr.flatRight - std::sin(b0) * up0;
    fr.up = std::sin(b0) * fr.flatRight + std::cos(b0) * up0;
    return fr;
}

Vec3 CentreLine::directionAt(float s) const {
    const Span sp = spanAt(s);
    Vec2 dir = headingAt(sp);
    float grade = sp.a.grade + (sp.b.grade - sp.a.grade) * sp.f;
    return glm::normalize(Vec3(dir.x, grade, dir.y));
}

Vec3 CentreLine::surfacePoint(float s, float lateral) const {
    TrackFrame fr = frameAt(s);
    return fr.position + fr.right * lateral;
}

template <class Get>
float CentreLine::interpolated(float s, Get get) const {
    const Span sp = spanAt(s);
    float a = get(sp.a), b = get(sp.b);
    return a + (b - a) * sp.f;
}

float CentreLine::heightAt(float s) const {
    return interpolated(s, [](const Sample& x) { return x.height; });
}

float CentreLine::curvatureAt(float s) const {
    return interpolated(s, [](const Sample& x) { return x.curvature; });
}

float CentreLine::runoffAt(float s, Side side) const {
    int k = side == Side::Left ? 0 : 1;
    return interpolated(s, [k](const Sample& x) { return x.runoff[k]; });
}

float CentreLine::barrierOffsetAt(float s, Side side) const {
    return halfWidth_ + runoffAt(s, side);
}

float CentreLine::verticalCurvatureAt(float s) const {
    // Over a few metres: the profile's blends are tens of metres long.
    const float d = 2.0f;
    return (heightAt(s + d) - 2 * heightAt(s) + heightAt(s - d)) / (d * d);
}

size_t CentreLine::controlPointNear(float s) const {
    size_t best = 0;
    float bestD = std::numeric_limits<float>::max();
    for (size_t i = 0; i < stations_.size(); ++i) {
        float d = std::min(ahead(s, stations_[i]), ahead(stations_[i], s));
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

bool CentreLine::nearestWithin(const Vec3& world, float maxDistance, TrackPoint& out) const {
    Vec2 p(world.x, world.z);
    int cx = int(std::floor((p.x - gridMin_.x) / cell_));
    int cz = int(std::floor((p.y - gridMin_.y) / cell_));
    // The coarse chords sit within a few centimetres of the curve: allow for it.
    const float slack = 0.5f;
    int firstRing = 0;
    if (cx >= 0 && cz >= 0 && cx < gridW_ && cz < gridH_) {
        // Every point of the line lies in a cell holding a chord; those are `rings` cells
        // away, so at least rings - 1 whole cells lie between: far beyond maxDistance the
        // search below could only end in nothing or something too far.
        int rings = ringsToLine_[size_t(cz * gridW_ + cx)];
        const float margin = 0.05f + 1e-5f * (std::abs(p.x) + std::abs(p.y));
        if (float(rings - 1) * cell_ - margin > maxDistance) return false;
        // The rings inside hold nothing: the search would pass them, or stop in one of them
        // (beyond maxDistance) having found nothing.
        if (rings > 0 && float(rings - 1) * cell_ > maxDistance + slack) return false;
        firstRing = rings;
    }
    float best2 = std::numeric_limits<float>::max();
    float bestS = 0;
    int maxRing = gridW_ + gridH_ + std::abs(cx) + std::abs(cz);
    for (int r = firstRing; r <= maxRing; ++r) {
        for (int z = cz - r; z <= cz + r; ++z) {
            if (z < 0 || z >= gridH_) continue;
            bool edgeRow = z == cz - r || z == cz + r;
            for (int x = cx - r; x <= cx + r; x += (edgeRow ? 1 : 2 * r)) {
                if (x >= 0 && x < gridW_)
                    for (uint32_t i : cells_[size_t(z * gridW_ + x)]) {
                        // The chord of kCoarse samples: its distance is within a few
                        // centimetres of the curve's.
                        float t;
                        float d2 = chords_[i / kCoarse].distance2(p, t);
                        if (d2 < best2) {
                            best2 = d2;
                            bestS = float(i) + t * float(kCoarse);  // in samples
                        }
                    }
                if (r == 0) break;
            }
        }
        // Everything outside ring r lies at least r cells away from p.
        float reach = float(r) * cell_;
        float best = std::sqrt(best2);
        if (best + slack <= reach || reach > maxDistance + slack) break;
    }
    if (best2 == std::numeric_limits<float>::max()) return false;
    // Refine over the fine segments around the point found on the chord.
    size_t n = samples_.size();
    float fine2 = std::numeric_limits<float>::max(), fineT = 0;
    size_t fineI = 0;
    size_t centre = size_t(bestS) % n;
    size_t i = (centre + n - 3) % n;
    for (size_t k = 0; k < 7; ++k, i = i + 1 == n ? 0 : i + 1) {
        float t;
        float d2 = fine_[i].distance2(p, t);
        if (d2 < fine2) {
            fine2 = d2;
            fineI = i;
            fineT = t;
        }
    }
    float best = std::sqrt(fine2);
    if (best > maxDistance) return false;
    out.s = wrap((float(fineI) + fineT) * step_);
    Vec2 flatRight;
    centreAndFlatRight(out.s, out.centre, flatRight);
    out.lateral = glm::dot(p - Vec2(out.centre.x, out.centre.z), flatRight);
    out.distance = best;
    return true;
}

TrackPoint CentreLine::nearest(const Vec3& world) const {
    TrackPoint out;
    nearestWithin(world, std::numeric_limits<float>::max(), out);
    return out;
}

bool CentreLine::isOnCircuit(const Vec3& world) const {
    TrackPoint tp;
    if (!nearestWithin(world, halfWidth_ + runoff_ + 1.0f, tp)) return false;
    return std::abs(tp.lateral) <= barrierOffsetAt(tp.s, tp.side());
}

}  // namespace lap
