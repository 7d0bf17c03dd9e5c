#pragma once
// The static triangle meshes of the simulation (the circuit's ground, mesh triggers), kept
// on a grid over the ground plane (x, z) instead of a tree of the whole circuit: a car
// box asks only for the few triangles in the cells under it.
//
// Every physics step each box of every car is tested against the ground mesh, and nearly
// always it floats well above the road on its wheels. MeshContactAlgorithm runs the
// simulation library's own convex-against-triangles test only when the shape has
// contacts to keep up to date or comes within contact distance of a triangle's plane;
// otherwise that test would find no triangle to touch and change nothing, so skipping it
// gives the same contacts.
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btConvexConcaveCollisionAlgorithm.h>
#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <vector>

namespace lap::physics_detail {

// The shape type of MeshShape, so contacts with it go through MeshContactAlgorithm.
inline constexpr int kMeshShapeType = FAST_CONCAVE_MESH_PROXYTYPE;
// How near (across the ground plane) a triangle must pass a query box to be reported;
// contact distances are far smaller.
inline constexpr float kCellMargin = 0.25f;

class MeshShape : public btConcaveShape {
public:
    // Vertices as x, y, z triples in the shape's own frame; indices three per triangle
    // (all within range).
    MeshShape(const std::vector<btScalar>& vertices, const std::vector<int>& indices);

    // Every triangle whose box overlaps [aabbMin, aabbMax] (in the shape's frame) and
    // that comes within kCellMargin of it across the ground plane; a triangle whose box
    // overlaps while the triangle itself passes farther away may be left out (it cannot
    // touch anything in the box).
    void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                             const btVector3& aabbMax) const override;
    void getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const override;
    // Meshes are built in world units: scaling stays at one.
    void setLocalScaling(const btVector3&) override {}
    const btVector3& getLocalScaling() const override { return scaling_; }
    void calculateLocalInertia(btScalar, btVector3& inertia) const override { inertia.setZero(); }
    const char* getName() const override { return "LaplineMesh"; }

    // Whether `convex`, placed at `convexInMesh`, could come within `reach` of a triangle
    // of processAllTriangles(aabbMin, aabbMax): false only when the convex lies wholly
    // farther than `reach` from the plane of each such triangle.
    bool mayTouch(const btConvexShape& convex, const btTransform& convexInMesh,
                  const btVector3& aabbMin, const btVector3& aabbMax, btScalar reach) const;

    int triangleCount() const { return int(tris_.size()); }

private:
    struct Tri {
        btVector3 v[3];
        btVector3 mn, mx;
        btVector3 normal;  // unit; zero for a degenerate triangle
        btScalar d = 0;    // normal · v[0]
        int index = 0;
    };
    // Calls fn(tri) once for every triangle whose box overlaps the query box, until fn
    // returns true; returns whether one did.
    template <class F>
    bool visit(const btVector3& mn, const btVector3& mx, F&& fn) const;

    // Building, in order: the triangles with their boxes and bounds (returns each one's
    // larger extent across the ground plane), the cell size with the triangles too large
    // for the cells set apart (returns which go into cells; lays out the grid unless none
    // do), and the cells' lists.
    std::vector<float> gatherTriangles(const std::vector<btScalar>& vertices,
                                       const std::vector<int>& indices);
    std::vector<char> planGrid(const std::vector<float>& extents);
    void fillGrid(const std::vector<char>& inGrid);

    std::vector<Tri> tris_;
    std::vector<uint32_t> cellStart_;  // nx * nz + 1 offsets into items_
    std::vector<uint32_t> items_;
    std::vector<uint32_t> big_;  // triangles far larger than a cell: tried by every query
    mutable std::vector<uint32_t> stamp_;
    mutable uint32_t query_ = 0;
    float minX_ = 0, minZ_ = 0, cell_ = 1;
    int nx_ = 0, nz_ = 0;
    btVector3 aabbMin_{0, 0, 0}, aabbMax_{0, 0, 0};
    btVector3 scaling_{1, 1, 1};
};

// The algorithms below stand in front of one of the library's own, which does the real
// work and keeps the contacts: they only decide when it need not run.
template <class Self, class Inner>
class GatedAlgorithm : public btCollisionAlgorithm {
public:
    GatedAlgorithm(const btCollisionAlgorithmConstructionInfo& ci,
                   const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                   bool swapped)
        : btCollisionAlgorithm(ci), inner_(ci, body0, body1, swapped), swapped_(swapped) {}
    btScalar calculateTimeOfImpact(btCollisionObject* body0, btCollisionObject* body1,
                                   const btDispatcherInfo& info,
                                   btManifoldResult* result) override {
        return inner_.calculateTimeOfImpact(body0, body1, info, result);
    }
    void getAllContactManifolds(btManifoldArray& manifolds) override {
        inner_.getAllContactManifolds(manifolds);
    }

    struct CreateFunc : public btCollisionAlgorithmCreateFunc {
        explicit CreateFunc(bool swapped) { m_swapped = swapped; }
        btCollisionAlgorithm* CreateCollisionAlgorithm(
            btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
            const btCollisionObjectWrapper* body1) override {
            void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(int(sizeof(Self)));
            return new (mem) Self(ci, body0, body1, m_swapped);
        }
    };

protected:
    Inner inner_;
    bool swapped_;
};

// Contacts of a convex shape with a MeshShape: the library's convex-against-triangles
// algorithm, run only when MeshShape::mayTouch says it could find something.
class MeshContactAlgorithm
    : public GatedAlgorithm<MeshContactAlgorithm, btConvexConcaveCollisionAlgorithm> {
public:
    MeshContactAlgorithm(const btCollisionAlgorithmConstructionInfo& ci,
                         const btCollisionObjectWrapper* body0,
                         const btCollisionObjectWrapper* body1, bool swapped);
    void processCollision(const btCollisionObjectWrapper* body0,
                          const btCollisionObjectWrapper* body1, const btDispatcherInfo& info,
                          btManifoldResult* result) override;

private:
    btPersistentManifold* manifold_ = nullptr;
};

// The library's compound algorithm, with a quiet step: what its own step does when no
// part finds anything to touch (making and dropping the parts' algorithms as their
// boxes meet the other's box), or false when a part needs the full test.
class QuietCompoundSteps : public btCompoundCollisionAlgorithm {
public:
    using btCompoundCollisionAlgorithm::btCompoundCollisionAlgorithm;
    bool quietStep(const btCollisionObjectWrapper* compoundWrap,
                   const btCollisionObjectWrapper* otherWrap, const btManifoldResult& result);

private:
    struct Pair;
    // The quiet step's stages: whether a part keeps contacts, the pair's contact distance,
    // one part (false when it needs the full step), and dropping the parts gone apart.
    bool partsHaveContacts();
    void updateBreaking(const btCompoundShape& compound, const btCollisionShape& other);
    bool quietPart(int i, const btCompoundShape& compound,
                   const btCollisionObjectWrapper* compoundWrap,
                   const btCollisionObjectWrapper* otherWrap, const Pair& pair, btVector3& partMin,
                   btVector3& partMax);
    void dropPartsApart(int parts, const btVector3* partMin, const btVector3* partMax,
                        const Pair& pair);

    btManifoldArray manifolds_;
    btScalar breaking_ = -1;  // the pair's contact distance, worked out once per compound revision
    int breakingRevision_ = -1;
};

// Contacts of a compound body (a car: a hull box and a cabin box) with a MeshShape or a
// box (a barrier, a checkpoint's trigger volume): the library's compound algorithm, run
// only when one of its parts has contacts or could come within contact distance (for the
// mesh MeshShape::mayTouch, for a box a separating axis). A car on its wheels then costs
// one look at the grid per box and step instead of the whole compound machinery.
class QuietCompoundAlgorithm : public GatedAlgorithm<QuietCompoundAlgorithm, QuietCompoundSteps> {
public:
    using GatedAlgorithm::GatedAlgorithm;
    void processCollision(const btCollisionObjectWrapper* body0,
                          const btCollisionObjectWrapper* body1, const btDispatcherInfo& info,
                          btManifoldResult* result) override;
};

struct MeshContactFuncs {
    MeshContactAlgorithm::CreateFunc convex{false}, convexSwapped{true};
    QuietCompoundAlgorithm::CreateFunc compound{false}, compoundSwapped{true};
};

// Collision configuration whose algorithm pool has room for the algorithms above.
btDefaultCollisionConstructionInfo meshAwareConstructionInfo();
// Sends every convex-against-MeshShape pair through MeshContactAlgorithm and every
// compound-against-MeshShape or compound-against-box pair through QuietCompoundAlgorithm.
// The create functions must outlive the dispatcher.
void registerMeshContacts(btCollisionDispatcher& dispatcher, MeshContactFuncs& funcs);

}  // namespace lap::physics_detail
