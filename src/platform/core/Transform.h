#pragma once
// Position, rotation and scale of a scene object, relative to its parent, with the world
// pose derived (and cached until something above changes).
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace lap {

class SceneObject;

class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;
    ~Transform();

    SceneObject& object() const { return owner_; }
    const LifeToken& lifeToken() const;

    Transform* parent() const { return parent_; }
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return int(children_.size()); }
    Transform* child(int i) const { return children_.at(size_t(i)); }
    Transform* root();
    bool isDescendantOf(const Transform* other) const;
    // Re-parents; with keepWorld the world pose stays and the local pose is recomputed.
    void setParent(Transform* newParent, bool keepWorld = true);

    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void setLocalPosition(const Vec3& p);
    void setLocalRotation(const Quat& q);
    void setLocalScale(const Vec3& s);
    Vec3 localEulerAngles() const { return toEuler(localRotation_); }
    void setLocalEulerAngles(const Vec3& e) { setLocalRotation(fromEuler(e)); }

    Vec3 position() const {
        if (dirty_) refresh();
        return Vec3(world_[3]);
    }
    Quat rotation() const {
        if (dirty_) refresh();
        return worldRotation_;
    }
    void setPosition(const Vec3& p);
    void setRotation(const Quat& q);
    void setPositionAndRotation(const Vec3& p, const Quat& q);
    // Puts back a local pose read earlier, bit for bit: the setters re-normalise the
    // rotation, which changes its last bits, and a pose put back for drawing must not
    // change the simulation.
    void restoreLocalPose(const Vec3& localPosition, const Quat& localRotation);
    Vec3 eulerAngles() const { return toEuler(rotation()); }
    void setEulerAngles(const Vec3& e) { setRotation(fromEuler(e)); }
    Vec3 lossyScale() const;

    Vec3 right() const { return rotation() * kRight; }
    Vec3 up() const { return rotation() * kUp; }
    Vec3 forward() const { return rotation() * kForward; }

    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;
    Vec3 transformDirection(const Vec3& local) const { return rotation() * local; }
    Vec3 inverseTransformDirection(const Vec3& world) const;
    const Mat4& localToWorld() const {
        if (dirty_) refresh();
        return world_;
    }
    const Mat4& worldToLocal() const;

    // Turns by Euler angles in degrees, about the object's own axes (local) or the world's.
    void rotate(const Vec3& eulerDegrees, bool worldSpace = false);

private:
    void markDirty();
    void refresh() const;

    SceneObject& owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{0.0f};
    Quat localRotation_ = identityQuat();
    Vec3 localScale_{1.0f};

    mutable bool dirty_ = true;
    mutable bool inverseValid_ = false;
    mutable Mat4 world_{1.0f};
    mutable Mat4 inverse_{1.0f};
    mutable Quat worldRotation_ = identityQuat();
};

}  // namespace lap
