#pragma once
// A scene object: a name, a tag, an active flag, a transform and the components it owns.
// It lives in a scene, in the persistent set that survives scene loads, or among a
// scene's templates (never updated, never found; copied by Engine::instantiate).
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace lap {

class Scene;

class SceneObject {
public:
    SceneObject(Engine& engine, Scene* scene, std::string name, bool isTemplate);
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    const std::string& name() const { return name_; }
    void setName(std::string name);
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag);
    int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool on);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Engine& engine() const { return engine_; }
    Scene* scene() const { return scene_; }
    bool isTemplate() const { return isTemplate_; }
    bool destroyPending() const { return destroyPending_; }
    const LifeToken& lifeToken() const { return life_; }

    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    Component& addComponentCopy(const Component& source);

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = componentAs<T>(c.get())) return t;
        return nullptr;
    }
    // This object first, then its descendants depth-first in hierarchy order.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    // This object first, then its ancestors.
    template <class T>
    T* getComponentInParent() const;

    // Destroyed at the end of the frame, with everything below it.
    void destroy();
    // Survives later scene loads (moves the object's root to the persistent set).
    void keepAcrossLoads();
    // This object moves in physics steps: drawing shows it between its last two physics
    // poses, so motion looks smooth at any frame rate (see Engine::beginRender).
    void setInterpolated(bool on);
    bool interpolated() const { return interpolated_; }

    // Engine side.
    void parentChanged();

private:
    friend class Engine;
    friend class Scene;
    void attach(std::unique_ptr<Component> c);
    void refreshActiveInHierarchy();
    void collectActivationChanges(std::vector<SceneObject*>& changed);

    Engine& engine_;
    Scene* scene_;
    std::string name_, tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool isTemplate_ = false;
    bool destroyPending_ = false;
    bool interpolated_ = false;
    LifeToken life_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* SceneObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && !isTemplate_) return nullptr;
    if (T* t = getComponent<T>()) return t;
    for (Transform* c : transform_.children())
        if (T* t = c->object().getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    auto visit = [&](auto& self, const SceneObject& o) -> void {
        if (!includeInactive && !o.activeInHierarchy_ && !o.isTemplate_) return;
        for (auto& c : o.components_)
            if (auto* t = componentAs<T>(c.get())) out.push_back(t);
        for (Transform* ch : o.transform_.children()) self(self, ch->object());
    };
    visit(visit, *this);
    return out;
}

template <class T>
T* SceneObject::getComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (T* c = t->object().getComponent<T>()) return c;
    return nullptr;
}

// Asked for many times a frame by every component: kept inline.
inline Transform& Component::transform() const {
    return owner_->transform();
}
inline Engine& Component::engine() const {
    return owner_->engine();
}
inline bool Component::isActiveAndEnabled() const {
    return enabled_ && owner_ && owner_->activeInHierarchy() && !owner_->isTemplate();
}

template <class T>
T* Component::getComponent() const {
    return owner_->getComponent<T>();
}
template <class T>
T* Component::getComponentInChildren(bool includeInactive) const {
    return owner_->getComponentInChildren<T>(includeInactive);
}

// Maps handles of a copied tree onto the copies (used by Engine::instantiate).
class RefRemap {
public:
    std::vector<std::pair<const SceneObject*, SceneObject*>> objects;
    std::vector<std::pair<const Component*, Component*>> components;

    SceneObject* mapObject(const SceneObject* o) const {
        for (auto& [from, to] : objects)
            if (from == o) return to;
        return nullptr;
    }
    Component* mapComponent(const Component* c) const {
        for (auto& [from, to] : components)
            if (from == c) return to;
        return nullptr;
    }

    template <class T>
    void operator()(Ref<T>& ref) const {
        T* p = ref.rawPtr();
        if (!p) return;
        if constexpr (std::is_same_v<T, SceneObject>) {
            if (SceneObject* o = mapObject(p)) ref = Ref<T>(o);
        } else if constexpr (std::is_same_v<T, Transform>) {
            if (SceneObject* o = mapObject(&p->object())) ref = Ref<T>(&o->transform());
        } else {
            static_assert(std::is_base_of_v<Component, T>,
                          "handles point at objects, transforms or components");
            if (Component* c = mapComponent(p)) ref = Ref<T>(static_cast<T*>(c));
        }
    }
    template <class T>
    void operator()(std::vector<Ref<T>>& refs) const {
        for (auto& r : refs) (*this)(r);
    }
};

}  // namespace lap
