#include "platform/physics/MeshShape.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/CellGrid.h"

namespace lap::physics_detail {

namespace {
// Added to every distance the early test compares, so rounding can only make it let a
// pair through, never turn one away.
constexpr btScalar kSlack = 1e-3f;
}  // namespace

MeshShape::MeshShape(const std::vector<btScalar>& vertices, const std::vector<int>& indices) {
    m_shapeType = kMeshShapeType;
    std::vector<float> extents = gatherTriangles(vertices, indices);
    size_t n = tris_.size();
    stamp_.assign(n, 0);
    if (n == 0) return;
    std::vector<char> inGrid = planGrid(extents);
    if (big_.size() == n) return;
    fillGrid(inGrid);
}

std::vector<float> MeshShape::gatherTriangles(const std::vector<btScalar>& vertices,
                                              const std::vector<int>& indices) {
    size_t n = indices.size() / 3;
    tris_.resize(n);
    btVector3 mn(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), mx = -mn;
    std::vector<float> extents(n);
    for (size_t k = 0; k < n; ++k) {
        Tri& t = tris_[k];
        for (int j = 0; j < 3; ++j) {
            size_t i = size_t(indices[3 * k + j]);
            t.v[j] = btVector3(vertices[3 * i], vertices[3 * i + 1], vertices[3 * i + 2]);
        }
        t.mn = t.v[0];
        t.mx = t.v[0];
        t.mn.setMin(t.v[1]);
        t.mn.setMin(t.v[2]);
        t.mx.setMax(t.v[1]);
        t.mx.setMax(t.v[2]);
        btVector3 nrm = (t.v[1] - t.v[0]).cross(t.v[2] - t.v[0]);
        btScalar len = nrm.length();
        t.normal = len > 1e-12f ? nrm / len : btVector3(0, 0, 0);
        t.d = t.normal.dot(t.v[0]);
        t.index = int(k);
        mn.setMin(t.mn);
        mx.setMax(t.mx);
        extents[k] = std::max(t.mx.x() - t.mn.x(), t.mx.z() - t.mn.z());
    }
    aabbMin_ = mn;
    aabbMax_ = mx;
    return extents;
}

std::vector<char> MeshShape::planGrid(const std::vector<float>& extents) {
    // Cells of about a third of a typical triangle: a car-sized box then covers a few
    // cells holding a few triangles each. Much larger triangles (terrain far from the
    // road) stay out of the cells and are tried by their boxes alone.
    size_t n = extents.size();
    std::vector<float> sorted = extents;
    std::nth_element(sorted.begin(), sorted.begin() + long(n / 2), sorted.end());
    float cell = std::clamp(0.35f * sorted[n / 2], 1.0f, 16.0f);
    float gx0 = BT_LARGE_FLOAT, gz0 = BT_LARGE_FLOAT, gx1 = -BT_LARGE_FLOAT, gz1 = -BT_LARGE_FLOAT;
    std::vector<char> inGrid(n, 1);
    for (size_t k = 0; k < n; ++k) {
        if (extents[k] > 24.0f * cell) {
            inGrid[k] = 0;
            big_.push_back(uint32_t(k));
            continue;
        }
        gx0 = std::min(gx0, float(tris_[k].mn.x()));
        gz0 = std::min(gz0, float(tris_[k].mn.z()));
        gx1 = std::max(gx1, float(tris_[k].mx.x()));
        gz1 = std::max(gz1, float(tris_[k].mx.z()));
    }
    if (big_.size() == n) return inGrid;
    const float M = kCellMargin;
    float w = gx1 - gx0 + 2 * M + 0.02f, dz = gz1 - gz0 + 2 * M + 0.02f;
    while ((w / cell) * (dz / cell) > 1.0e6f) cell *= 1.25f;
    cell_ = cell;
    minX_ = gx0 - M - 0.01f;
    minZ_ = gz0 - M - 0.01f;
    nx_ = std::max(1, int(std::ceil(w / cell)));
    nz_ = std::max(1, int(std::ceil(dz / cell)));
    return inGrid;
}

void MeshShape::fillGrid(const std::vector<char>& inGrid) {
    const float M = kCellMargin;
    // A triangle goes only into the cells its footprint really covers, each cell grown by
    // the margin (near enough to the triangle counts as covered): a long sliver across a
    // diagonal stretch of road would otherwise fill its whole bounding box.
    fillCells(
        tris_.size(), size_t(nx_) * size_t(nz_), cellStart_, items_, [&](size_t k, auto&& add) {
            if (!inGrid[k]) return;
            const Tri& t = tris_[k];
            float px[3], pz[3];
            for (int j = 0; j < 3; ++j) {
                px[j] = float(t.v[j].x());
                pz[j] = float(t.v[j].z());
            }
            int x0 = std::clamp(int(std::floor((float(t.mn.x()) - M - minX_) / cell_)), 0, nx_ - 1);
            int z0 = std::clamp(int(std::floor((float(t.mn.z()) - M - minZ_) / cell_)), 0, nz_ - 1);
            int x1 = std::clamp(int(std::floor((float(t.mx.x()) + M - minX_) / cell_)), 0, nx_ - 1);
            int z1 = std::clamp(int(std::floor((float(t.mx.z()) + M - minZ_) / cell_)), 0, nz_ - 1);
            for (int z = z0; z <= z1; ++z)
                for (int x = x0; x <= x1; ++x)
                    if (footprintTouches(px, pz, minX_ + float(x) * cell_ - M,
                                         minZ_ + float(z) * cell_ - M, cell_ + 2 * M))
                        add(size_t(z) * size_t(nx_) + size_t(x));
        });
    // Highest first within a cell: a query stops at the first triangle wholly below it (a
    // car's body rides above the road and the ground under it).
    sortCells(cellStart_, items_,
              [&](uint32_t a, uint32_t b) { return tris_[a].mx.y() > tris_[b].mx.y(); });
}

template <class F>
bool MeshShape::visit(const btVector3& mn, const btVector3& mx, F&& fn) const {
    if (tris_.empty()) return false;
    if (++query_ == 0) {
        std::fill(stamp_.begin(), stamp_.end(), 0);
        query_ = 1;
    }
    auto overlaps = [&](const Tri& t) {
        return t.mn.x() <= mx.x() && t.mx.x() >= mn.x() && t.mn.y() <= mx.y() &&
               t.mx.y() >= mn.y() && t.mn.z() <= mx.z() && t.mx.z() >= mn.z();
    };
    for (uint32_t k : big_)
        if (overlaps(tris_[k]) && fn(tris_[k])) return true;
    if (nx_ == 0) return false;
    float fx0 = (float(mn.x()) - minX_) / cell_, fx1 = (float(mx.x()) - minX_) / cell_;
    float fz0 = (float(mn.z()) - minZ_) / cell_, fz1 = (float(mx.z()) - minZ_) / cell_;
    // Wholly outside the grid (or not a number): no cell to look at.
    if (!(fx1 >= 0 && fz1 >= 0 && fx0 < float(nx_) && fz0 < float(nz_))) return false;
    int x0 = std::max(0, int(fx0)), x1 = std::min(nx_ - 1, int(fx1));
    int z0 = std::max(0, int(fz0)), z1 = std::min(nz_ - 1, int(fz1));
    for (int z = z0; z <= z1; ++z) {
        size_t row = size_t(z) * size_t(nx_);
        for (int x = x0; x <= x1; ++x) {
            size_t c = row + size_t(x);
            for (uint32_t i = cellStart_[c]; i < cellStart_[c + 1]; ++i) {
                uint32_t k = items_[i];
                if (tris_[k].mx.y() < mn.y()) break;
                if (stamp_[k] == query_) continue;
                stamp_[k] = query_;
                if (overlaps(tris_[k]) && fn(tris_[k])) return true;
            }
        }
    }
    return false;
}

void MeshShape::processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                                    const btVector3& aabbMax) const {
    // A callback may itself ask for triangles; each call walks its own copy of the list.
    std::vector<const Tri*> found;
    visit(aabbMin, aabbMax, [&](const Tri& t) {
        found.push_back(&t);
        return false;
    });
    for (const Tri* t : found) {
        btVector3 v[3] = {t->v[0], t->v[1], t->v[2]};
        callback->processTriangle(v, 0, t->index);
    }
}

void MeshShape::getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const {
    btVector3 half =
        0.5f * (aabbMax_ - aabbMin_) + btVector3(getMargin(), getMargin(), getMargin());
    btVector3 centre = t(0.5f * (aabbMax_ + aabbMin_));
    const btMatrix3x3& b = t.getBasis();
    btVector3 extent(b[0].absolute().dot(half), b[1].absolute().dot(half),
                     b[2].absolute().dot(half));
    aabbMin = centre - extent;
    aabbMax = centre + extent;
}

bool MeshShape::mayTouch(const btConvexShape& convex, const btTransform& convexInMesh,
                         const btVector3& aabbMin, const btVector3& aabbMax, btScalar reach) const {
    if (reach > kCellMargin) return true;  // the grid may have left such triangles out
    const btMatrix3x3& basis = convexInMesh.getBasis();
    const btVector3& origin = convexInMesh.getOrigin();
    const bool box = convex.getShapeType() == BOX_SHAPE_PROXYTYPE;
    const btVector3 half =
        box ? static_cast<const btBoxShape&>(convex).getHalfExtentsWithMargin() : btVector3();
    return visit(aabbMin, aabbMax, [&](const Tri& t) {
        if (t.normal.isZero()) return true;  // no plane to be on one side of
        btVector3 local = t.normal * basis;  // the normal in the convex's own frame
        btScalar lo, hi;
        if (box) {
            btScalar s = t.normal.dot(origin) - t.d;
            btScalar r = local.absolute().dot(half);
            lo = s - r;
            hi = s + r;
        } else {
            hi = t.normal.dot(convexInMesh(convex.localGetSupportingVertex(local))) - t.d;
            lo = t.normal.dot(convexInMesh(convex.localGetSupportingVertex(-local))) - t.d;
        }
        return !(lo > reach || hi < -reach);
    });
}

// ---------------------------------------------------------------- contacts

MeshContactAlgorithm::MeshContactAlgorithm(const btCollisionAlgorithmConstructionInfo& ci,
                                           const btCollisionObjectWrapper* body0,
                                           const btCollisionObjectWrapper* body1, bool swapped)
    : GatedAlgorithm(ci, body0, body1, swapped) {
    btManifoldArray manifolds;
    inner_.getAllContactManifolds(manifolds);
    if (manifolds.size() > 0) manifold_ = manifolds[0];
}

void MeshContactAlgorithm::processCollision(const btCollisionObjectWrapper* body0,
                                            const btCollisionObjectWrapper* body1,
                                            const btDispatcherInfo& info,
                                            btManifoldResult* result) {
    const btCollisionObjectWrapper* convexWrap = swapped_ ? body1 : body0;
    const btCollisionObjectWrapper* meshWrap = swapped_ ? body0 : body1;
    const btCollisionShape* shape = convexWrap->getCollisionShape();
    // Contacts already there must be refreshed (and dropped once apart) by the full test.
    if (manifold_ && manifold_->getNumContacts() == 0 && shape->isConvex() &&
        meshWrap->getCollisionShape()->getShapeType() == kMeshShapeType) {
        const auto& mesh = static_cast<const MeshShape&>(*meshWrap->getCollisionShape());
        // The same box the full test gathers its triangles with.
        btTransform convexInMesh =
            meshWrap->getWorldTransform().inverse() * convexWrap->getWorldTransform();
        btVector3 mn, mx;
        shape->getAabb(convexInMesh, mn, mx);
        btScalar extra = mesh.getMargin() + result->m_closestPointDistanceThreshold + kSlack;
        mn -= btVector3(extra, extra, extra);
        mx += btVector3(extra, extra, extra);
        // A contact point is kept only within the contact breaking distance.
        btScalar reach = manifold_->getContactBreakingThreshold() + extra + kSlack;
        if (!mesh.mayTouch(static_cast<const btConvexShape&>(*shape), convexInMesh, mn, mx, reach))
            return;
    }
    inner_.processCollision(body0, body1, info, result);
}

// ---------------------------------------------------------------- compounds

namespace {

// Whether two boxes (half extents with their margins) lie apart along one of their face
// axes by more than `reach`: then the box-against-box test finds no contact.
bool boxesApart(const btVector3& ha, const btTransform& a, const btVector3& hb,
                const btTransform& b, btScalar reach) {
    const btMatrix3x3& ra = a.getBasis();
    const btMatrix3x3& rb = b.getBasis();
    btVector3 d = b.getOrigin() - a.getOrigin();
    for (int i = 0; i < 3; ++i) {
        btVector3 axis = ra.getColumn(i);
        btScalar rB = hb.x() * btFabs(axis.dot(rb.getColumn(0))) +
                      hb.y() * btFabs(axis.dot(rb.getColumn(1))) +
                      hb.z() * btFabs(axis.dot(rb.getColumn(2)));
        if (btFabs(axis.dot(d)) - ha[i] - rB > reach) return true;
    }
    for (int i = 0; i < 3; ++i) {
        btVector3 axis = rb.getColumn(i);
        btScalar rA = ha.x() * btFabs(axis.dot(ra.getColumn(0))) +
                      ha.y() * btFabs(axis.dot(ra.getColumn(1))) +
                      ha.z() * btFabs(axis.dot(ra.getColumn(2)));
        if (btFabs(axis.dot(d)) - hb[i] - rA > reach) return true;
    }
    return false;
}

}  // namespace

// What every part of a compound is tested against: the other shape where it stands, and
// the distances a contact would be kept within.
struct QuietCompoundSteps::Pair {
    const btCollisionShape* shape;
    bool mesh;
    btScalar extra, reach;
    const btTransform& world;
    // Static meshes sit at the origin (their triangles are in world units): then a part's
    // pose and box in the mesh's frame are those in the world.
    bool atOrigin;
    btTransform inverse;
    btVector3 min, max;

    Pair(const btCollisionShape* s, bool isMesh, btScalar e, btScalar r, const btTransform& w)
        : shape(s),
          mesh(isMesh),
          extra(e),
          reach(r),
          world(w),
          atOrigin(w.getOrigin().isZero() && w.getBasis() == btMatrix3x3::getIdentity()),
          inverse(w.inverse()) {
        s->getAabb(w, min, max);
    }
};

bool QuietCompoundSteps::quietStep(const btCollisionObjectWrapper* compoundWrap,
                                   const btCollisionObjectWrapper* otherWrap,
                                   const btManifoldResult& result) {
    const btCollisionShape* otherShape = otherWrap->getCollisionShape();
    const bool mesh = otherShape->getShapeType() == kMeshShapeType;
    if (compoundWrap->getCollisionShape()->getShapeType() != COMPOUND_SHAPE_PROXYTYPE ||
        (!mesh && otherShape->getShapeType() != BOX_SHAPE_PROXYTYPE))
        return false;
    const auto& compound = static_cast<const btCompoundShape&>(*compoundWrap->getCollisionShape());
    // Changed parts, a tree of parts or a closest-points query: the full step handles them.
    const int parts = m_childCollisionAlgorithms.size();
    if (compound.getUpdateRevision() != m_compoundShapeRevision || compound.getDynamicAabbTree() ||
        result.m_closestPointDistanceThreshold > 0 || parts > 8)
        return false;
    if (parts == 0) return true;
    // Contacts already there must be refreshed (and dropped once apart) by the full step.
    if (partsHaveContacts()) return false;
    updateBreaking(compound, *otherShape);
    btScalar extra = (mesh ? otherShape->getMargin() : 0) + kSlack;
    const Pair pair(otherShape, mesh, extra, breaking_ + extra + kSlack,
                    otherWrap->getWorldTransform());
    // Each part as the compound algorithm places and boxes it, in order.
    btVector3 partMin[8], partMax[8];
    for (int i = 0; i < parts; ++i)
        if (!quietPart(i, compound, compoundWrap, otherWrap, pair, partMin[i], partMax[i]))
            return false;
    dropPartsApart(parts, partMin, partMax, pair);
    return true;
}

bool QuietCompoundSteps::partsHaveContacts() {
    for (int i = 0; i < m_childCollisionAlgorithms.size(); ++i) {
        if (!m_childCollisionAlgorithms[i]) continue;
        manifolds_.resize(0);
        m_childCollisionAlgorithms[i]->getAllContactManifolds(manifolds_);
        for (int m = 0; m < manifolds_.size(); ++m)
            if (manifolds_[m]->getNumContacts() > 0) return true;
    }
    return false;
}

void QuietCompoundSteps::updateBreaking(const btCompoundShape& compound,
                                        const btCollisionShape& other) {
    // The contact distance a part's contacts would be kept within: the pair's own, as the
    // library works it out when it makes a part's contact list, or the global one.
    if (breakingRevision_ == compound.getUpdateRevision()) return;
    breaking_ = btMax(gContactBreakingThreshold,
                      btMin(compound.getContactBreakingThreshold(gContactBreakingThreshold),
                            other.getContactBreakingThreshold(gContactBreakingThreshold)));
    breakingRevision_ = compound.getUpdateRevision();
}

bool QuietCompoundSteps::quietPart(int i, const btCompoundShape& compound,
                                   const btCollisionObjectWrapper* compoundWrap,
                                   const btCollisionObjectWrapper* otherWrap, const Pair& pair,
                                   btVector3& partMin, btVector3& partMax) {
    const btCollisionShape* child = compound.getChildShape(i);
    if (!child->isConvex()) return false;
    const btTransform& childTrans = compound.getChildTransform(i);
    btTransform childWorld = compoundWrap->getWorldTransform() * childTrans;
    child->getAabb(childWorld, partMin, partMax);
    if (!TestAabbAgainstAabb2(partMin, partMax, pair.min, pair.max)) return true;
    if (pair.mesh) {
        const auto& m = static_cast<const MeshShape&>(*pair.shape);
        btTransform childInMesh = childWorld;
        btVector3 mn = partMin, mx = partMax;
        if (!pair.atOrigin) {
            childInMesh = pair.inverse * childWorld;
            child->getAabb(childInMesh, mn, mx);
        }
        mn -= btVector3(pair.extra, pair.extra, pair.extra);
        mx += btVector3(pair.extra, pair.extra, pair.extra);
        if (m.mayTouch(static_cast<const btConvexShape&>(*child), childInMesh, mn, mx, pair.reach))
            return false;
    } else {
        if (child->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
        if (!boxesApart(static_cast<const btBoxShape&>(*child).getHalfExtentsWithMargin(),
                        childWorld,
                        static_cast<const btBoxShape&>(*pair.shape).getHalfExtentsWithMargin(),
                        pair.world, pair.reach))
            return false;
    }
    // Nothing to touch, but the part's algorithm exists from here on, as it would.
    if (!m_childCollisionAlgorithms[i]) {
        btTransform preTransform = childTrans;
        if (compoundWrap->m_preTransform)
            preTransform = preTransform * (*compoundWrap->m_preTransform);
        btCollisionObjectWrapper childWrap(compoundWrap, child, compoundWrap->getCollisionObject(),
                                           childWorld, preTransform, -1, i);
        m_childCollisionAlgorithms[i] = m_dispatcher->findAlgorithm(
            &childWrap, otherWrap, m_sharedManifold, BT_CONTACT_POINT_ALGORITHMS);
    }
    return true;
}

void QuietCompoundSteps::dropPartsApart(int parts, const btVector3* partMin,
                                        const btVector3* partMax, const Pair& pair) {
    // Parts whose box left the other's box lose their algorithms, as they would.
    for (int i = 0; i < parts; ++i) {
        if (!m_childCollisionAlgorithms[i] ||
            TestAabbAgainstAabb2(partMin[i], partMax[i], pair.min, pair.max))
            continue;
        m_childCollisionAlgorithms[i]->~btCollisionAlgorithm();
        m_dispatcher->freeCollisionAlgorithm(m_childCollisionAlgorithms[i]);
        m_childCollisionAlgorithms[i] = nullptr;
    }
}

void QuietCompoundAlgorithm::processCollision(const btCollisionObjectWrapper* body0,
                                              const btCollisionObjectWrapper* body1,
                                              const btDispatcherInfo& info,
                                              btManifoldResult* result) {
    if (inner_.quietStep(swapped_ ? body1 : body0, swapped_ ? body0 : body1, *result)) return;
    inner_.processCollision(body0, body1, info, result);
}

btDefaultCollisionConstructionInfo meshAwareConstructionInfo() {
    btDefaultCollisionConstructionInfo info;
    info.m_customCollisionAlgorithmMaxElementSize =
        std::max({info.m_customCollisionAlgorithmMaxElementSize, int(sizeof(MeshContactAlgorithm)),
                  int(sizeof(QuietCompoundAlgorithm))});
    // A race keeps a few dozen contact pairs: 4,096 of each (the default) fill 4.5 MB
    // before the first step. Past the pools Bullet takes more from the heap.
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    return info;
}

void registerMeshContacts(btCollisionDispatcher& dispatcher, MeshContactFuncs& funcs) {
    for (int type = 0; type < CONCAVE_SHAPES_START_HERE; ++type) {
        if (type == IMPLICIT_CONVEX_SHAPES_START_HERE) continue;
        dispatcher.registerCollisionCreateFunc(type, kMeshShapeType, &funcs.convex);
        dispatcher.registerCollisionCreateFunc(kMeshShapeType, type, &funcs.convexSwapped);
    }
    for (int other : {kMeshShapeType, int(BOX_SHAPE_PROXYTYPE)}) {
        dispatcher.registerCollisionCreateFunc(COMPOUND_SHAPE_PROXYTYPE, other, &funcs.compound);
        dispatcher.registerCollisionCreateFunc(other, COMPOUND_SHAPE_PROXYTYPE,
                                               &funcs.compoundSwapped);
    }
}

}  // namespace lap::physics_detail
