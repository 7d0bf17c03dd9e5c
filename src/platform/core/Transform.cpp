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

const LifeToken& Transform::lifeToken() const { return owner_.lifeToken(); }

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

bool Transform::isDescendantOf(const Transform* other) const {
    for (const Transform* t = parent_; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

void Transform::setParent(Transform* newParent, bool keepWorld) {
    if (newParent == parent_ || newParent == this) return;
    if (newParent && newParent->isDescendantOf(this)) return;  // would make a loop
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
        localScale_ = Vec3(ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0,
                           ps.z != 0 ? ws.z / ps.z : 0);
        localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * wr) : wr;
        markDirty();
        localPosition_ = parent_ ? parent_->inverseTransformPoint(wp) : wp;
    }
    markDirty();
    owner_.parentChanged();
}

void Transform::setLocalPosition(const Vec3& p) {
    localPosition_ = p;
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

void Transform::refresh() const {
    if (!dirty_) return;
    Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                 glm::scale(Mat4(1.0f), localScale_);
    if (parent_) {
        world_ = parent_->localToWorld() * local;
        worldRotation_ = glm::normalize(parent_->rotation() * localRotation_);
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
    }
    dirty_ = false;
    inverseValid_ = false;
}

const Mat4& Transform::localToWorld() const {
    refresh();
    return world_;
}
const Mat4& Transform::worldToLocal() const {
    refresh();
    if (!inverseValid_) {
        inverse_ = glm::inverse(world_);
        inverseValid_ = true;
    }
    return inverse_;
}

Vec3 Transform::position() const {
    refresh();
    return Vec3(world_[3]);
}

Quat Transform::rotation() const {
    refresh();
    return worldRotation_;
}

Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    for (const Transform* t = parent_; t; t = t->parent_) s *= t->localScale_;
    return s;
}

void Transform::setPosition(const Vec3& p) {
    localPosition_ = parent_ ? parent_->inverseTransformPoint(p) : p;
    markDirty();
}

void Transform::setRotation(const Quat& q) {
    localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : glm::normalize(q);
    markDirty();
}

void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
    setPosition(p);
    setRotation(q);
}

Vec3 Transform::transformPoint(const Vec3& local) const { return Vec3(localToWorld() * Vec4(local, 1.0f)); }

Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
    return Vec3(worldToLocal() * Vec4(world, 1.0f));
}

Vec3 Transform::inverseTransformDirection(const Vec3& world) const {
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
