/*
 * Holds two world poses per followed object and shifts the objects between them while a frame is
 * drawn. beforeStep() and afterStep() bracket a physics step and fill the two poses;
 * beginDrawing() saves local poses and blends, and endDrawing() restores them. Entries whose
 * object is gone are skipped through their empty handle until compact() drops them.
 */
#include "platform/core/RenderInterpolation.h"

#include <algorithm>

#include "platform/core/SceneObject.h"

namespace lap {

void RenderInterpolation::add(SceneObject& o) {
    Followed f;
    f.object = &o;
    f.current = f.previous = {o.transform().position(), o.transform().rotation()};
    followed_.push_back(f);
}

// Only empties the handle, so followed_ keeps its size and a loop running over it stays valid.
void RenderInterpolation::remove(SceneObject& o) {
    for (auto& f : followed_)
        if (f.object.get() == &o) f.object.reset();
}

void RenderInterpolation::compact() {
    followed_.erase(std::remove_if(followed_.begin(), followed_.end(),
                                   [](const Followed& f) { return !f.object; }),
                    followed_.end());
}

void RenderInterpolation::beforeStep() {
    for (auto& f : followed_)
        if (SceneObject* o = f.object.get()) {
            f.previous = {o->transform().position(), o->transform().rotation()};
            if (f.steps < 2) ++f.steps;
        }
}

void RenderInterpolation::afterStep() {
    for (auto& f : followed_)
        if (SceneObject* o = f.object.get())
            f.current = {o->transform().position(), o->transform().rotation()};
}

// The local pose is saved because moving a parent leaves it unchanged.
void RenderInterpolation::keep(SceneObject& o) {
    saved_.push_back({&o, o.transform().localPosition(), o.transform().localRotation()});
}

void RenderInterpolation::beginDrawing(float alpha) {
    saved_.clear();
    for (auto& f : followed_) {
        SceneObject* o = f.object.get();
        if (!o || f.steps < 2 || !o->activeInHierarchy()) continue;
        Transform& t = o->transform();
        // Moved outside the physics steps (placed, teleported): draw it where it is.
        if (glm::distance(t.position(), f.current.position) > 1e-4f ||
            angleBetween(t.rotation(), f.current.rotation) > 0.01f)
            continue;
        keep(*o);
        // With alpha 0.25, a step from x = 2 to x = 4 is drawn at x = 2.5.
        t.setPositionAndRotation(
            f.previous.position + (f.current.position - f.previous.position) * alpha,
            glm::normalize(glm::slerp(f.previous.rotation, f.current.rotation, alpha)));
    }
}

// Going backwards lets the oldest saved pose win when an object was kept twice.
void RenderInterpolation::endDrawing() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
        if (SceneObject* o = it->object.get())
            o->transform().restoreLocalPose(it->localPosition, it->localRotation);
    saved_.clear();
}

}  // namespace lap
