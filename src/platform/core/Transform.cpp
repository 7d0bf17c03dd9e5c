/*
 * Keeps a tree of poses: local position, rotation and scale are the stored truth, while the world
 * matrix, world rotation and inverse are caches derived from them. Setters change local values and
 * call markDirty(), which flags the subtree; a later world reading calls refresh(), which pulls
 * from the parent first. World setters convert through the parent's pose into local values. Parent
 * and child pointers do not own, and setParent() and the destructor keep both ends matched.
 */
#include "platform/core/Transform.h"

#include <algorithm>

#include "platform/core/SceneObject.h"

namespace lap {

Transform::~Transform() {
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    for (Transform* c : children_) c->parent_ = nullptr;
}

const LifeToken& Transform::lifeToken() const {
    return owner_.lifeToken();
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

// Starts at the parent, so a transform is not its own descendant; setParent() therefore tests for
// itself separately.
bool Transform::isDescendantOf(const Transform* other) const {
    for (const Transform* t = parent_; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

void Transform::setParent(Transform* newParent, bool keepWorld) {
    if (newParent == parent_ || newParent == this) return;
    if (newParent && newParent->isDescendantOf(this)) return;  // would make a loop
    // Read before the links change, since afterwards the world pose would be derived from the new
    // parent.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    if (keepWorld) {
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1.0f);
        // Divides the new parent's scale out per axis: world 2 under a parent of 4 gives local
        // 0.5. A parent axis of 0 gives 0 instead of a division by zero.
        localScale_ = Vec3(ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0,
                           ps.z != 0 ? ws.z / ps.z : 0);
        localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * wr) : wr;
        markDirty();
        localPosition_ = parent_ ? parent_->inverseTransformPoint(wp) : wp;
    }
    // Needed without keepWorld too: the local pose is unchanged then, but the cached world pose
    // still belongs to the old parent.
    markDirty();
    owner_.parentChanged();
}

void Transform::setLocalPosition(const Vec3& p) {
    localPosition_ = p;
    markDirty();
}
void Transform::restoreLocalPose(const Vec3& localPosition, const Quat& localRotation) {
    localPosition_ = localPosition;
    localRotation_ = localRotation;
    markDirty();
}
void Transform::setLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    markDirty();
}
void Transform::setLocalScale(const Vec3& s) {
    localScale_ = s;
    markDirty();
}

void Transform::markDirty() {
    // A child refreshes only after its parent, so below a dirty transform everything is
    // dirty already.
    if (dirty_) return;
    dirty_ = true;
    for (Transform* c : children_) c->markDirty();
}

namespace transform_math {

// Matrices of transforms are affine (bottom row 0 0 0 1). These give the same bits as the
// general 4 x 4 formulas for such matrices (translate * rotate * scale, the 4 x 4 product,
// the 4 x 4 inverse): the same sums in the same order, only the terms that are exact zeros
// or exact factors of one left out. Transforms refresh for every moving object every
// frame, so the difference counts.

Mat4 trs(const Vec3& p, const Quat& q, const Vec3& s) {
    glm::mat3 r = glm::mat3_cast(q);
    Mat4 m;
    // Scaling the columns applies the scale along the object's own axes, before the rotation.
    m[0] = Vec4(r[0] * s.x, 0.0f);
    m[1] = Vec4(r[1] * s.y, 0.0f);
    m[2] = Vec4(r[2] * s.z, 0.0f);
    m[3] = Vec4(p, 1.0f);
    return m;
}

Mat4 product(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int j = 0; j < 3; ++j) {
        r[j] = a[0] * b[j][0] + a[1] * b[j][1] + a[2] * b[j][2];
        r[j].w = 0.0f;
    }
    // The last column of b has w = 1, so a's translation is added whole: a at x 10 with scale 3
    // puts b's x 2 at 16.
    r[3] = a[0] * b[3][0] + a[1] * b[3][1] + a[2] * b[3][2] + a[3];
    return r;
}

Mat4 inverse(const Mat4& m) {
    // The general cofactor expansion with m[0..2][3] = 0 and m[3][3] = 1.
    float Coef00 = m[2][2], Coef02 = m[1][2];
    float Coef04 = m[2][1], Coef06 = m[1][1];
    float Coef08 = m[2][1] * m[3][2] - m[3][1] * m[2][2];
    float Coef10 = m[1][1] * m[3][2] - m[3][1] * m[1][2];
    float Coef11 = m[1][1] * m[2][2] - m[2][1] * m[1][2];
    float Coef12 = m[2][0], Coef14 = m[1][0];
    float Coef16 = m[2][0] * m[3][2] - m[3][0] * m[2][2];
    float Coef18 = m[1][0] * m[3][2] - m[3][0] * m[1][2];
    float Coef19 = m[1][0] * m[2][2] - m[2][0] * m[1][2];
    float Coef20 = m[2][0] * m[3][1] - m[3][0] * m[2][1];
    float Coef22 = m[1][0] * m[3][1] - m[3][0] * m[1][1];
    float Coef23 = m[1][0] * m[2][1] - m[2][0] * m[1][1];

    Vec3 Fac0(Coef00, Coef00, Coef02), Fac1(Coef04, Coef04, Coef06), Fac3(Coef12, Coef12, Coef14);
    Vec4 Fac2(Coef08, Coef08, Coef10, Coef11), Fac4(Coef16, Coef16, Coef18, Coef19),
        Fac5(Coef20, Coef20, Coef22, Coef23);
    Vec4 Vec0(m[1][0], m[0][0], m[0][0], m[0][0]);
    Vec4 Vec1(m[1][1], m[0][1], m[0][1], m[0][1]);
    Vec4 Vec2(m[1][2], m[0][2], m[0][2], m[0][2]);

    Vec3 Inv0 = Vec3(Vec1) * Fac0 - Vec3(Vec2) * Fac1;
    Vec3 Inv1 = Vec3(Vec0) * Fac0 - Vec3(Vec2) * Fac3;
    Vec3 Inv2 = Vec3(Vec0) * Fac1 - Vec3(Vec1) * Fac3;
    Vec4 Inv3 = Vec0 * Fac2 - Vec1 * Fac4 + Vec2 * Fac5;

    // Cofactors take alternating signs. Inv3.w is the determinant itself, so the division below
    // brings it to 1, up to rounding.
    Mat4 r(Vec4(Inv0.x, -Inv0.y, Inv0.z, 0.0f), Vec4(-Inv1.x, Inv1.y, -Inv1.z, 0.0f),
           Vec4(Inv2.x, -Inv2.y, Inv2.z, 0.0f), Vec4(-Inv3.x, Inv3.y, -Inv3.z, Inv3.w));
    // With a bottom row of 0 0 0 1, the determinant of the upper 3 x 3 part is that of the whole
    // matrix.
    float Dot1 = (m[0][0] * r[0][0] + m[0][1] * r[1][0]) + (m[0][2] * r[2][0]);
    float OneOverDeterminant = 1.0f / Dot1;
    for (int j = 0; j < 4; ++j) r[j] *= OneOverDeterminant;
    // Multiplying by a negative factor, as a mirroring scale gives, would leave -0 here.
    r[0].w = r[1].w = r[2].w = 0.0f;
    return r;
}

}  // namespace transform_math

void Transform::refresh() const {
    if (!dirty_) return;
    Mat4 local = transform_math::trs(localPosition_, localRotation_, localScale_);
    if (parent_) {
        // localToWorld() refreshes the parent first, so a clean transform has clean ancestors;
        // markDirty() relies on that to stop early.
        world_ = transform_math::product(parent_->localToWorld(), local);
        worldRotation_ = glm::normalize(parent_->rotation() * localRotation_);
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
    }
    dirty_ = false;
    inverseValid_ = false;
}

const Mat4& Transform::worldToLocal() const {
    // Must come before the test: a refresh is what marks the cached inverse stale.
    refresh();
    if (!inverseValid_) {
        inverse_ = transform_math::inverse(world_);
        inverseValid_ = true;
    }
    return inverse_;
}

Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    // A plain product per axis that ignores rotation. Under a parent scaled (2, 1, 1), a child of
    // scale 1 turned 90 degrees about z still reads (2, 1, 1), though its own y axis is the one
    // stretched.
    for (const Transform* t = parent_; t; t = t->parent_) s *= t->localScale_;
    return s;
}

void Transform::setPosition(const Vec3& p) {
    localPosition_ = parent_ ? parent_->inverseTransformPoint(p) : p;
    markDirty();
}

void Transform::setRotation(const Quat& q) {
    localRotation_ =
        parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : glm::normalize(q);
    markDirty();
}

void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
    setPosition(p);
    setRotation(q);
}

Vec3 Transform::transformPoint(const Vec3& local) const {
    return Vec3(localToWorld() * Vec4(local, 1.0f));
}

Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
    return Vec3(worldToLocal() * Vec4(world, 1.0f));
}

Vec3 Transform::inverseTransformDirection(const Vec3& world) const {
    // Undoes the rotation alone, so the length of the direction is kept whatever the scale.
    return glm::inverse(rotation()) * world;
}

void Transform::rotate(const Vec3& e, bool worldSpace) {
    Quat q = fromEuler(e);
    if (worldSpace)
        setRotation(q * rotation());
    else
        setLocalRotation(localRotation_ * q);
}

}  // namespace lap
