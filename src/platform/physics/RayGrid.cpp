/*
 * Finds the nearest hit of a ray among triangles and primitive colliders by sorting them into a
 * flat grid of cells over x and z. Building picks a cell size from the typical item, sets very
 * large items aside in a list or a coarser nested grid, and orders each cell from the highest item
 * down. A cast tries the large items first, then visits the cells under the ray, and each hit
 * shortens the search that follows. Boxes and heights are taken at build time, so a primitive that
 * moves needs a new build. Casting writes marks into the grid, so two casts must not run on one
 * grid at the same time.
 */
#include "platform/physics/RayGrid.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/CellGrid.h"
#include "platform/physics/PhysicsInternal.h"

namespace lap::physics_detail {

// Turns the ray into the box's own frame and intersects the three pairs of faces: the ray is
// inside from the last entry to the first exit. d must have unit length for t to be a distance. t
// and normal are written on a hit only.
bool rayBox(const Vec3& o, const Vec3& d, const Vec3& center, const Quat& rotation, const Vec3& h,
            float maxT, float& t, Vec3& normal) {
    Quat inv = glm::conjugate(rotation);
    Vec3 lo = inv * (o - center);
    Vec3 ld = inv * d;
    float tmin = -kInfinity, tmax = kInfinity;
    int axis = -1;
    float sign = 0;
    for (int i = 0; i < 3; ++i) {
        // Parallel to this pair of faces: either the origin lies between them and they set no
        // limit, or the ray misses.
        if (std::abs(ld[i]) < 1e-12f) {
            if (lo[i] < -h[i] || lo[i] > h[i]) return false;
            continue;
        }
        float inv_d = 1.0f / ld[i];
        float t1 = (-h[i] - lo[i]) * inv_d;
        float t2 = (h[i] - lo[i]) * inv_d;
        float s = -1.0f;  // entering through the negative face
        if (t1 > t2) {
            std::swap(t1, t2);
            s = 1.0f;
        }
        // The latest entry decides the face. From (-5, 0, 0) along +x to a box of half size 1 at
        // the centre, x gives t1 = 4 and t2 = 6, so t is 4 and the normal points to -x.
        if (t1 > tmin) {
            tmin = t1;
            axis = i;
            sign = s;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    if (axis < 0 || tmin < 0 || tmin > maxT) return false;  // inside, behind or too far
    Vec3 n(0.0f);
    n[axis] = sign;
    normal = rotation * n;
    t = tmin;
    return true;
}

// Solves t*t + 2*b*t + cc = 0, which holds for a unit d. An origin 5 away, aimed at the centre of
// a sphere of radius 1, has b = -5 and cc = 24, so disc is 1 and the nearer root is 4.
bool raySphere(const Vec3& o, const Vec3& d, const Vec3& c, float r, float maxT, float& t,
               Vec3& normal) {
    Vec3 oc = o - c;
    float b = glm::dot(oc, d);
    float cc = glm::dot(oc, oc) - r * r;
    if (cc <= 0) return false;  // inside
    float disc = b * b - cc;
    if (disc < 0) return false;
    float tt = -b - std::sqrt(disc);
    if (tt < 0 || tt > maxT) return false;
    t = tt;
    normal = glm::normalize(o + d * tt - c);
    return true;
}

bool rayCapsule(const Vec3& o, const Vec3& d, const Vec3& a, const Vec3& b, float r, float maxT,
                float& t, Vec3& normal) {
    Vec3 ab = b - a;
    float abLen2 = glm::dot(ab, ab);
    // Inside: the origin is within r of the segment.
    float s0 = abLen2 > 0 ? std::clamp(glm::dot(o - a, ab) / abLen2, 0.0f, 1.0f) : 0.0f;
    Vec3 closest = a + ab * s0;
    // Must come before the surface tests: from inside the cylinder but outside both end spheres, a
    // ray could otherwise hit an end sphere from within.
    if (glm::dot(o - closest, o - closest) <= r * r) return false;
    float best = kInfinity;
    Vec3 bestN(0.0f);
    if (abLen2 > 0) {
        // Infinite cylinder around the axis, limited to the segment.
        Vec3 axis = ab / std::sqrt(abLen2);
        Vec3 ao = o - a;
        // Dropping the part along the axis leaves a ray against a circle, with A, B and C as the
        // terms of its quadratic.
        Vec3 dp = d - axis * glm::dot(d, axis);
        Vec3 op = ao - axis * glm::dot(ao, axis);
        float A = glm::dot(dp, dp);
        // A ray parallel to the axis cannot enter through the side; the end spheres below cover
        // it.
        if (A > 1e-12f) {
            float B = glm::dot(dp, op);
            float C = glm::dot(op, op) - r * r;
            float disc = B * B - A * C;
            if (disc >= 0) {
                float tt = (-B - std::sqrt(disc)) / A;
                if (tt >= 0) {
                    Vec3 p = o + d * tt;
                    float s = glm::dot(p - a, axis);
                    // s is the position along the axis. Comparing squares keeps the hit between
                    // the two ends without another root.
                    if (s >= 0 && s * s <= abLen2) {
                        best = tt;
                        bestN = glm::normalize(p - (a + axis * s));
                    }
                }
            }
        }
    }
    float tt;
    Vec3 n;
    // Whole spheres are tested, though their inner halves lie within the capsule. A ray from
    // outside crosses the outer surface before it gets there, so the smallest t is still right.
    if (raySphere(o, d, a, r, maxT, tt, n) && tt < best) {
        best = tt;
        bestN = n;
    }
    if (raySphere(o, d, b, r, maxT, tt, n) && tt < best) {
        best = tt;
        bestN = n;
    }
    // The side hit has not been held against maxT until here.
    if (best > maxT) return false;
    t = best;
    normal = bestN;
    return true;
}

bool rayPrimitive(const ColliderRecord& r, const Vec3& o, const Vec3& d, float maxT, float& t,
                  Vec3& n) {
    switch (r.shape) {
        case Collider::Shape::Box:
            return rayBox(o, d, r.worldPos, r.worldRot, r.halfExtents, maxT, t, n);
        case Collider::Shape::Sphere:
            return raySphere(o, d, r.worldPos, r.radius, maxT, t, n);
        case Collider::Shape::Capsule: {
            Vec3 ax(0.0f);
            ax[r.axis] = r.halfHeight;
            Vec3 off = r.worldRot * ax;
            return rayCapsule(o, d, r.worldPos - off, r.worldPos + off, r.radius, maxT, t, n);
        }
        // Shapes without a simple formula report no hit; mesh triangles are tested by the callers.
        default:
            return false;
    }
}

void RayGrid::clear() {
    triangles_.clear();
    primitives_.clear();
    cellStart_.clear();
    items_.clear();
    top_.clear();
    mailbox_.clear();
    big_.clear();
    bigBoxes_.clear();
    coarse_.reset();
    // Zero columns tells cast that there are no cells to visit.
    nx_ = nz_ = 0;
}

void RayGrid::build(std::vector<RayTriangle> triangles, std::vector<ColliderRecord*> primitives) {
    clear();
    triangles_ = std::move(triangles);
    primitives_ = std::move(primitives);
    // Items share one numbering: triangles first, then primitives at triangles_.size() + i. Cells,
    // marks, tops and the list of large items all use it.
    size_t n = triangles_.size() + primitives_.size();
    if (n == 0) return;
    std::vector<Vec4> boxes = footprints();
    Plan plan = planCells(boxes);
    // Mark 0 means "not tested yet". The first cast uses 1, so no item looks already tried.
    mailbox_.assign(n, 0);
    rayId_ = 0;
    bigBoxes_.clear();
    // Up to 8 large items are simply tried by each ray; 9 among 1000 get a grid of their own. The
    // nested grid must be smaller than this one, and the depth limit ends the nesting.
    if (big_.size() > 8 && big_.size() < n && depth_ < 3) buildCoarse();
    // Runs after buildCoarse, which empties big_, so the boxes match what is left in the list.
    for (uint32_t i : big_) bigBoxes_.push_back(itemBox(i));
    // Everything is large, so no cells are laid out and cast goes through the list alone.
    if (big_.size() == n) return;
    layOut(plan);
    fillGrid(boxes, plan.inGrid);
}

// In these vectors x and y hold the smallest x and z, and z and w the largest. The code below
// reads b.y and b.w as z coordinates.
std::vector<Vec4> RayGrid::footprints() const {
    std::vector<Vec4> boxes(triangles_.size() + primitives_.size());  // minX, minZ, maxX, maxZ
    for (size_t i = 0; i < triangles_.size(); ++i) {
        const auto& tr = triangles_[i];
        Vec3 b = tr.a + tr.e1, c = tr.a + tr.e2;
        boxes[i] = Vec4(std::min({tr.a.x, b.x, c.x}), std::min({tr.a.z, b.z, c.z}),
                        std::max({tr.a.x, b.x, c.x}), std::max({tr.a.z, b.z, c.z}));
    }
    for (size_t i = 0; i < primitives_.size(); ++i) {
        const auto* r = primitives_[i];
        boxes[triangles_.size() + i] = Vec4(r->aabbMin.x, r->aabbMin.z, r->aabbMax.x, r->aabbMax.z);
    }
    return boxes;
}

RayGrid::Plan RayGrid::planCells(const std::vector<Vec4>& boxes) {
    // Cells of about a third of a typical item, so a short ray looks at a handful of
    // triangles; items much larger than that (a ground plane, a floor box) are kept
    // apart and tried by every ray instead of filling thousands of cells.
    size_t n = boxes.size();
    std::vector<float> extents(n);
    for (size_t i = 0; i < n; ++i)
        extents[i] = std::max(boxes[i].z - boxes[i].x, boxes[i].w - boxes[i].y);
    // A copy, since finding the median reorders the list while extents must stay matched to the
    // items. There must be at least one item, which build ensures.
    std::vector<float> sorted = extents;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    Plan plan;
    // A median extent of 2 gives cells of 0.7 and makes items wider than 16.8 large. A median of 1
    // would give 0.35 and is raised to 0.5, with the limit at 12.
    plan.cell = std::clamp(0.35f * sorted[sorted.size() / 2], 0.5f, 32.0f);
    plan.inGrid.assign(n, 1);
    for (size_t i = 0; i < n; ++i) {
        if (extents[i] > 24.0f * plan.cell) {
            plan.inGrid[i] = 0;
            big_.push_back(uint32_t(i));
            continue;
        }
        const Vec4& b = boxes[i];
        // Large items do not count towards the bounds, so one ground plane cannot stretch the grid
        // far past the detailed part.
        plan.minX = std::min(plan.minX, b.x);
        plan.minZ = std::min(plan.minZ, b.y);
        plan.maxX = std::max(plan.maxX, b.z);
        plan.maxZ = std::max(plan.maxZ, b.w);
    }
    return plan;
}

void RayGrid::buildCoarse() {
    // Many large items (terrain around a finely cut road): a coarser grid of their own.
    std::vector<RayTriangle> bigTris;
    std::vector<ColliderRecord*> bigPrims;
    for (uint32_t i : big_) {
        if (i < triangles_.size())
            bigTris.push_back(triangles_[i]);
        else
            bigPrims.push_back(primitives_[i - triangles_.size()]);
    }
    coarse_ = std::make_unique<RayGrid>();
    coarse_->depth_ = depth_ + 1;
    coarse_->build(std::move(bigTris), std::move(bigPrims));
    // The nested grid has its own copies, numbering and marks, so these items must not be tried
    // here as well.
    big_.clear();
}

void RayGrid::layOut(const Plan& plan) {
    // The small border gives even a single flat item an area greater than zero.
    float minX = plan.minX - 0.01f, minZ = plan.minZ - 0.01f;
    float maxX = plan.maxX + 0.01f, maxZ = plan.maxZ + 0.01f;
    float w = maxX - minX, dz = maxZ - minZ;
    // Cells grow until there are at most two million. An area of 4000 by 4000 with cells of 0.5
    // would need 64 million; eight rounds of 1.25 bring the cell to about 2.98 and the count to
    // 1.8 million.
    float cell = plan.cell;
    while ((w / cell) * (dz / cell) > 2.0e6f) cell *= 1.25f;
    cell_ = cell;
    invCell_ = 1.0f / cell;
    minX_ = minX;
    minZ_ = minZ;
    nx_ = std::max(1, int(std::ceil(w / cell)));
    nz_ = std::max(1, int(std::ceil(dz / cell)));
}

void RayGrid::fillGrid(const std::vector<Vec4>& boxes, const std::vector<char>& inGrid) {
    size_t n = boxes.size();
    // A triangle goes only into the cells its footprint really touches (a long sliver
    // across a diagonal road would otherwise fill its whole bounding box).
    fillCells(n, size_t(nx_) * nz_, cellStart_, items_, [&](size_t i, auto&& add) {
        if (!inGrid[i]) return;
        const Vec4& b = boxes[i];
        int x0 = std::clamp(int(std::floor((b.x - minX_) / cell_)), 0, nx_ - 1);
        int z0 = std::clamp(int(std::floor((b.y - minZ_) / cell_)), 0, nz_ - 1);
        int x1 = std::clamp(int(std::floor((b.z - minX_) / cell_)), 0, nx_ - 1);
        int z1 = std::clamp(int(std::floor((b.w - minZ_) / cell_)), 0, nz_ - 1);
        // Primitives go into each cell under their bounding box; only triangles get the finer
        // test.
        if (i >= triangles_.size()) {
            for (int z = z0; z <= z1; ++z)
                for (int x = x0; x <= x1; ++x) add(size_t(z) * nx_ + x);
            return;
        }
        const RayTriangle& tr = triangles_[i];
        const float px[3] = {tr.a.x, tr.a.x + tr.e1.x, tr.a.x + tr.e2.x};
        const float pz[3] = {tr.a.z, tr.a.z + tr.e1.z, tr.a.z + tr.e2.z};
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                if (footprintTouches(px, pz, minX_ + float(x) * cell_, minZ_ + float(z) * cell_,
                                     cell_))
                    add(size_t(z) * nx_ + x);
    });
    // Highest first: a ray's walk through a cell stops at the first item wholly below the
    // ray's part in that cell (the ground under the road, under a wheel's short ray).
    top_.resize(n);
    for (size_t i = 0; i < n; ++i) top_[i] = itemBox(uint32_t(i)).second.y;
    sortCells(cellStart_, items_, [&](uint32_t a, uint32_t b) { return top_[a] > top_[b]; });
}

std::pair<Vec3, Vec3> RayGrid::itemBox(uint32_t i) const {
    if (i < triangles_.size()) {
        const RayTriangle& t = triangles_[i];
        Vec3 b = t.a + t.e1, c = t.a + t.e2;
        return {glm::min(t.a, glm::min(b, c)), glm::max(t.a, glm::max(b, c))};
    }
    const ColliderRecord* r = primitives_[i - triangles_.size()];
    return {r->aabbMin, r->aabbMax};
}

// Tries one item and shortens best if it is hit nearer. Results go through locals, so a hit
// refused by the layer mask leaves best as it was.
inline bool RayGrid::testItem(uint32_t item, const Vec3& o, const Vec3& d, uint32_t layerMask,
                              GridHit& best) {
    // An item lying in several cells is tested once per ray. Skipping it later loses nothing,
    // because best.t only shrinks and a failed test could not succeed afterwards.
    if (mailbox_[item] == rayId_) return false;
    mailbox_[item] = rayId_;
    float t;
    Vec3 n;
    if (item < triangles_.size()) {
        const RayTriangle& tri = triangles_[item];
        if (!rayTriangle(o, d, tri, best.t, t, n)) return false;
        if (!(tri.owner->layerBit() & layerMask)) return false;
        best.t = t;
        best.normal = n;
        best.owner = tri.owner;
        best.triangle = tri.index;
        return true;
    }
    ColliderRecord* r = primitives_[item - triangles_.size()];
    if (!(r->layerBit() & layerMask)) return false;
    if (!rayPrimitive(*r, o, d, best.t, t, n)) return false;
    best.t = t;
    best.normal = n;
    best.owner = r;
    best.triangle = -1;
    return true;
}

bool RayGrid::cast(const Vec3& o, const Vec3& d, float maxT, uint32_t layerMask, GridHit& hit) {
    if (mailbox_.empty()) return false;
    // When the counter wraps to 0, marks from old casts could match new numbers, so all are
    // cleared and counting starts again at 1.
    if (++rayId_ == 0) {
        std::fill(mailbox_.begin(), mailbox_.end(), 0);
        rayId_ = 1;
    }
    // Collected in a local, so the caller's hit is written on success only.
    GridHit best;
    best.t = maxT;
    bool found = castLarge(o, d, maxT, layerMask, best);
    // The ray clipped to the grid's footprint, up to the nearest hit so far.
    float t0 = 0, t1 = std::min(maxT, best.t);
    if (nx_ != 0) {
        size_t c;
        // The common short ray, such as a wheel's, stays in one cell and skips the clipping and
        // stepping.
        if (inOneCell(o, d, t1, c))
            found = scanCell(c, o, d, layerMask, best, found, [&] {
                // The walk below, in a cell the ray does not leave: it starts at 0 and
                // leaves the cell after t1.
                float tLow = d.y < 0 ? std::min(t1, best.t) : 0.0f;
                return o.y + d.y * std::max(tLow, 0.0f);
            });
        else if (clipToGrid(o, d, t0, t1))
            found = walk(o, d, t0, t1, layerMask, best, found);
    }
    if (found) hit = best;
    return found;
}

inline bool RayGrid::inOneCell(const Vec3& o, const Vec3& d, float t1, size_t& cell) const {
    // Clear of the cell's sides by far more than the rounding of the walk's own figures:
    // then the walk would find the ray inside the grid from its start, in this cell, and
    // leaving it only after t1.
    float fx = (o.x - minX_) * invCell_, fz = (o.z - minZ_) * invCell_;
    // Negated so that NaN coordinates fail as well. Past this test the figures are not negative,
    // so cutting to int equals rounding down.
    if (!(fx >= 0 && fz >= 0 && fx < float(nx_) && fz < float(nz_))) return false;
    int ix = int(fx), iz = int(fz);
    // Grows with the coordinates as float precision drops: 0.01 near the origin, 0.06 where the
    // sizes of x and z add up to 5000.
    const float margin = 0.01f + 1e-5f * (std::abs(o.x) + std::abs(o.z));
    float ex = o.x + d.x * t1, ez = o.z + d.z * t1;
    float x0 = minX_ + float(ix) * cell_, x1 = minX_ + float(ix + 1) * cell_;
    float z0 = minZ_ + float(iz) * cell_, z1 = minZ_ + float(iz + 1) * cell_;
    if (!(std::min(o.x, ex) - x0 > margin && x1 - std::max(o.x, ex) > margin &&
          std::min(o.z, ez) - z0 > margin && z1 - std::max(o.z, ez) > margin))
        return false;
    cell = size_t(iz) * nx_ + ix;
    return true;
}

// lowest gives the ray's lowest height in this cell and is asked again after each hit, since a
// shorter falling ray ends higher. From height 1 straight down with a hit at 0.9, the limit rises
// to about 0.099 and lower items are left out. This needs the order that fillGrid sorted, and the
// slack keeps rounding from dropping an item level with the ray's end.
template <class Lowest>
inline bool RayGrid::scanCell(size_t c, const Vec3& o, const Vec3& d, uint32_t layerMask,
                              GridHit& best, bool found, Lowest&& lowest) {
    const float slack = 1e-3f + 1e-6f * std::abs(o.y);
    float low = lowest() - slack;
    for (uint32_t k = cellStart_[c]; k < cellStart_[c + 1]; ++k) {
        uint32_t item = items_[k];
        if (top_[item] < low) break;  // this one and all after it lie below the ray here
        if (testItem(item, o, d, layerMask, best)) {
            found = true;
            low = lowest() - slack;
        }
    }
    return found;
}

inline bool RayGrid::castLarge(const Vec3& o, const Vec3& d, float maxT, uint32_t layerMask,
                               GridHit& best) {
    // Has to come first: the nested cast starts from maxT and overwrites best with whatever it
    // finds, which could be farther than an earlier hit.
    bool found = coarse_ && coarse_->cast(o, d, maxT, layerMask, best);
    if (!big_.empty()) {
        Vec3 invD(1.0f / d.x, 1.0f / d.y, 1.0f / d.z);
        for (size_t k = 0; k < big_.size(); ++k)
            if (rayAabb(o, invD, bigBoxes_[k].first, bigBoxes_[k].second, best.t) &&
                testItem(big_[k], o, d, layerMask, best))
                found = true;
    }
    return found;
}

// Narrows t0 and t1 to the part of the ray above the grid. Height plays no part, and the return is
// false when nothing is left.
inline bool RayGrid::clipToGrid(const Vec3& o, const Vec3& d, float& t0, float& t1) const {
    const float lo[2] = {minX_, minZ_};
    const float hi[2] = {minX_ + cell_ * nx_, minZ_ + cell_ * nz_};
    const float od[2] = {o.x, o.z};
    const float dd[2] = {d.x, d.z};
    for (int i = 0; i < 2; ++i) {
        // A ray that does not move along this axis must already lie within it.
        if (std::abs(dd[i]) < 1e-12f) {
            if (od[i] < lo[i] || od[i] > hi[i]) return false;
            continue;
        }
        float ta = (lo[i] - od[i]) / dd[i], tb = (hi[i] - od[i]) / dd[i];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}

inline bool RayGrid::walk(const Vec3& o, const Vec3& d, float t0, float t1, uint32_t layerMask,
                          GridHit& best, bool found) {
    // Cell by cell along the ray, from where it enters the grid.
    float px = o.x + d.x * t0, pz = o.z + d.z * t0;
    // Rounding can put the entry point a hair outside the grid, so the first cell is clamped into
    // it.
    int ix = std::clamp(int(std::floor((px - minX_) / cell_)), 0, nx_ - 1);
    int iz = std::clamp(int(std::floor((pz - minZ_) / cell_)), 0, nz_ - 1);
    int stepX = d.x > 0 ? 1 : -1, stepZ = d.z > 0 ? 1 : -1;
    // A wheel's short ray mostly stays in its first cell: the steps are worked out once
    // it leaves it.
    float tDeltaX = -1, tDeltaZ = -1;
    // Distance from the ray's origin, not from t0, to the next cell side across x: the far side
    // when moving up, the near one when moving down. With cells of 1 from 0, o.x = 0.25 and d.x =
    // 0.5, it is 1.5, and the step of 2 puts the next crossing at 3.5, where x is 2.
    float tMaxX = std::abs(d.x) > 1e-12f
                      ? ((minX_ + float(ix + (stepX > 0 ? 1 : 0)) * cell_) - o.x) / d.x
                      : kInfinity;
    float tMaxZ = std::abs(d.z) > 1e-12f
                      ? ((minZ_ + float(iz + (stepZ > 0 ? 1 : 0)) * cell_) - o.z) / d.z
                      : kInfinity;

    float tEnter = t0;
    for (;;) {
        size_t c = size_t(iz) * nx_ + ix;
        float tExit = std::min(tMaxX, tMaxZ);
        // The lowest point of the ray within this cell, up to the nearest hit so far.
        found = scanCell(c, o, d, layerMask, best, found, [&] {
            // A falling ray is lowest where it leaves the cell or ends, any other where it enters.
            float tLow = d.y < 0 ? std::min({tExit, t1, best.t}) : tEnter;
            return o.y + d.y * std::max(tLow, 0.0f);
        });
        // A hit beyond this cell's exit is not final, since a large item reaches into later cells
        // where something nearer may lie. The walk ends once the hit is within the cell or the ray
        // ends before the exit.
        if ((found && best.t <= tExit) || tExit > t1) break;
        tEnter = tExit;
        if (tDeltaX < 0) {
            tDeltaX = std::abs(d.x) > 1e-12f ? cell_ / std::abs(d.x) : kInfinity;
            tDeltaZ = std::abs(d.z) > 1e-12f ? cell_ / std::abs(d.z) : kInfinity;
        }
        // Crosses whichever side comes first, so the cells are visited in the order the ray meets
        // them.
        if (tMaxX < tMaxZ) {
            ix += stepX;
            tMaxX += tDeltaX;
            if (ix < 0 || ix >= nx_) break;
        } else {
            iz += stepZ;
            tMaxZ += tDeltaZ;
            if (iz < 0 || iz >= nz_) break;
        }
    }
    return found;
}

}  // namespace lap::physics_detail
