#pragma once
// Ray tests of the physics layer, done without the simulation library: exact tests
// against boxes, spheres, capsules and triangles, and a uniform grid over the ground
// plane (x, z) holding the static colliders, so a wheel's short ray looks at the few
// triangles under it instead of walking a tree of the whole circuit.
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/physics/PhysicsTypes.h"

namespace lap::physics_detail {

struct ColliderRecord;

// The ray tests below take a unit direction and report the nearest hit with
// 0 <= t <= maxT. Convex shapes are not hit from inside.
bool rayBox(const Vec3& o, const Vec3& d, const Vec3& center, const Quat& rotation,
            const Vec3& halfExtents, float maxT, float& t, Vec3& normal);
bool raySphere(const Vec3& o, const Vec3& d, const Vec3& center, float radius, float maxT, float& t,
               Vec3& normal);
// A capsule around the segment a..b.
bool rayCapsule(const Vec3& o, const Vec3& d, const Vec3& a, const Vec3& b, float radius,
                float maxT, float& t, Vec3& normal);

struct RayTriangle {
    Vec3 a, e1, e2;  // a, b - a, c - a
    Vec3 normal;     // unit, (b - a) x (c - a)
    ColliderRecord* owner = nullptr;
    int index = 0;  // triangle number within its mesh
};
// Either side; the normal returned faces the ray's origin. Inline: a wheel's ray tests a
// few triangles, and the call cost as much as the test.
inline bool rayTriangle(const Vec3& o, const Vec3& d, const RayTriangle& tri, float maxT, float& t,
                        Vec3& normal) {
    Vec3 p = glm::cross(d, tri.e2);
    float det = glm::dot(tri.e1, p);
    if (std::abs(det) < 1e-14f) return false;
    float inv = 1.0f / det;
    Vec3 s = o - tri.a;
    float u = glm::dot(s, p) * inv;
    if (u < 0 || u > 1) return false;
    Vec3 q = glm::cross(s, tri.e1);
    float v = glm::dot(d, q) * inv;
    if (v < 0 || u + v > 1) return false;
    float tt = glm::dot(tri.e2, q) * inv;
    if (tt < 0 || tt > maxT) return false;
    t = tt;
    normal = glm::dot(tri.normal, d) > 0 ? -tri.normal : tri.normal;
    return true;
}

// A box, sphere or capsule collider record at its current world pose.
bool rayPrimitive(const ColliderRecord& r, const Vec3& o, const Vec3& d, float maxT, float& t,
                  Vec3& normal);

struct GridHit {
    float t = 0;
    Vec3 normal{0.0f};
    ColliderRecord* owner = nullptr;
    int triangle = -1;
};

class RayGrid {
public:
    // Triangles of static meshes and static primitive colliders (boxes, spheres, capsules).
    void build(std::vector<RayTriangle> triangles, std::vector<ColliderRecord*> primitives);
    void clear();
    // Nearest hit within maxT among items whose collider's layer is in `layerMask`.
    bool cast(const Vec3& o, const Vec3& d, float maxT, uint32_t layerMask, GridHit& hit);

    size_t triangleCount() const { return triangles_.size(); }
    size_t primitiveCount() const { return primitives_.size(); }
    float cellSize() const { return cell_; }
    int cellsX() const { return nx_; }
    int cellsZ() const { return nz_; }
    size_t largeItemCount() const { return big_.size(); }

private:
    // How the cells are laid out: their size, the bounds of the items that go into them,
    // and which items do (the others are too large).
    struct Plan {
        float cell = 1;
        float minX = kInfinity, minZ = kInfinity, maxX = -kInfinity, maxZ = -kInfinity;
        std::vector<char> inGrid;
    };
    // Building, in order.
    std::vector<Vec4> footprints() const;  // each item's minX, minZ, maxX, maxZ
    Plan planCells(const std::vector<Vec4>& boxes);
    void buildCoarse();
    void layOut(const Plan& plan);
    void fillGrid(const std::vector<Vec4>& boxes, const std::vector<char>& inGrid);
    // A cast, in order: the coarse grid and the large items, the ray clipped to the cells'
    // footprint (false when it misses), and the walk through the cells.
    bool castLarge(const Vec3& o, const Vec3& d, float maxT, uint32_t layerMask, GridHit& best);
    bool clipToGrid(const Vec3& o, const Vec3& d, float& t0, float& t1) const;
    bool walk(const Vec3& o, const Vec3& d, float t0, float t1, uint32_t layerMask, GridHit& best,
              bool found);
    // Whether the ray up to t1 stays well inside one cell (then `cell` is that cell).
    bool inOneCell(const Vec3& o, const Vec3& d, float t1, size_t& cell) const;
    // The items of one cell, highest first, down to the ray's lowest point there.
    template <class Lowest>
    bool scanCell(size_t c, const Vec3& o, const Vec3& d, uint32_t layerMask, GridHit& best,
                  bool found, Lowest&& lowest);
    bool testItem(uint32_t item, const Vec3& o, const Vec3& d, uint32_t layerMask, GridHit& best);
    std::pair<Vec3, Vec3> itemBox(uint32_t item) const;

    std::vector<RayTriangle> triangles_;
    std::vector<ColliderRecord*> primitives_;
    std::vector<uint32_t> cellStart_;  // nx * nz + 1 offsets into items_
    // item < triangles_.size(): triangle, else primitive; highest first within a cell.
    std::vector<uint32_t> items_;
    std::vector<float> top_;  // highest point of each item
    std::vector<uint32_t> mailbox_;
    std::vector<uint32_t> big_;  // items too large for the cells, tried by every ray
    std::vector<std::pair<Vec3, Vec3>> bigBoxes_;
    std::unique_ptr<RayGrid> coarse_;  // a coarser grid for many large items
    int depth_ = 0;
    uint32_t rayId_ = 0;
    float minX_ = 0, minZ_ = 0, cell_ = 1, invCell_ = 1;
    int nx_ = 0, nz_ = 0;
};

}  // namespace lap::physics_detail
