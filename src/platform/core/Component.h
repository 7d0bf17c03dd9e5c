#pragma once
// The base of every behaviour. The engine calls the hooks named after when they run; a
// component overrides only those it needs (the engine keeps per-hook lists, so a hook
// nobody overrides costs nothing per frame).
//
// Order within a frame: first activations of new components, then each physics step
// (physics hooks, simulation, trigger entries), frame hooks, resumption of timed
// sequences, after-update hooks, drawing, and at the end destruction and scene loads.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "platform/core/Ref.h"
#include "platform/core/Sequence.h"

namespace lap {

class Collider;
class DebugDraw;
class Engine;
class GameTime;
class RefRemap;
class SceneObject;
class Transform;

enum HookBits : uint32_t {
    kHookUpdate = 1u << 0,
    kHookLateUpdate = 1u << 1,
    kHookFixedUpdate = 1u << 2,
    kHookDebugDraw = 1u << 3,
    kHookPreRender = 1u << 4,
};

class Component {
public:
    Component() : life_(std::make_shared<Life>()) {}
    // Copies make a fresh component with the same configured values (instantiation).
    Component(const Component& other)
        : hooks_(other.hooks_), life_(std::make_shared<Life>()), enabled_(other.enabled_) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    virtual std::unique_ptr<Component> clone() const = 0;
    // Points the handles of a copied component at the copies of the objects it referred to.
    virtual void visitRefs(RefRemap& remap) {}
    std::string typeName() const;

    // Hooks.
    virtual void onCreate() {}     // once, when created (or first activated, if created inactive)
    virtual void onStart() {}      // once, at first activation, before its first frame
    virtual void onEnable() {}     // whenever it becomes active and enabled
    virtual void onDisable() {}    // whenever it stops being active and enabled
    virtual void update() {}       // every frame
    virtual void lateUpdate() {}   // after every frame's updates
    virtual void fixedUpdate() {}  // every physics step, before the step is simulated
    virtual void onTriggerEnter(Collider& other) {}
    virtual void onDrawDebug(DebugDraw& draw) {}
    // Just before drawing, after objects moved by physics were put at their in-between
    // poses for this frame; whatever it moves is put back after drawing (see
    // Engine::beginRender). For presentation only: game state never changes here.
    virtual void onPreRender() {}
    virtual void onDestroy() {}

    SceneObject& object() const { return *owner_; }
    Transform& transform() const;
    Engine& engine() const;
    const LifeToken& lifeToken() const { return life_; }
    uint32_t hooks() const { return hooks_; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;

    // Shortcuts to the engine, for readable game code.
    template <class T>
    T* getComponent() const;
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    SceneObject* find(std::string_view name) const;
    SceneObject* findWithTag(std::string_view tag) const;
    GameTime& time() const;
    void startSequence(Sequence s);

protected:
    template <class Self>
    static constexpr uint32_t hookMaskOf();
    uint32_t hooks_ = 0;

private:
    friend class SceneObject;
    friend class Engine;
    SceneObject* owner_ = nullptr;
    LifeToken life_;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool enabledCalled_ = false;
};

template <class Self>
constexpr uint32_t Component::hookMaskOf() {
    uint32_t m = 0;
    if constexpr (!std::is_same_v<decltype(&Self::update), void (Component::*)()>) m |= kHookUpdate;
    if constexpr (!std::is_same_v<decltype(&Self::lateUpdate), void (Component::*)()>)
        m |= kHookLateUpdate;
    if constexpr (!std::is_same_v<decltype(&Self::fixedUpdate), void (Component::*)()>)
        m |= kHookFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&Self::onDrawDebug), void (Component::*)(DebugDraw&)>)
        m |= kHookDebugDraw;
    if constexpr (!std::is_same_v<decltype(&Self::onPreRender), void (Component::*)()>)
        m |= kHookPreRender;
    return m;
}

// `c` as a T when it is one (T may be a base class), else null: what a dynamic_cast
// answers, remembered per dynamic type, because lookups of components by type run
// many times a frame and a failed dynamic_cast walks the class hierarchy with string
// comparisons.
template <class T>
T* componentAs(Component* c) {
    if constexpr (!std::is_base_of_v<Component, T> || std::is_same_v<T, Component>) {
        return dynamic_cast<T*>(c);
    } else {
        struct Answers {
            const std::type_info* type[32];
            bool isA[32];
        };
        static thread_local Answers answers{};
        const std::type_info* type = &typeid(*c);
        size_t slot = (reinterpret_cast<uintptr_t>(type) >> 4) & 31;
        if (answers.type[slot] != type) {
            answers.isA[slot] = dynamic_cast<T*>(c) != nullptr;
            answers.type[slot] = type;
        }
        return answers.isA[slot] ? static_cast<T*>(c) : nullptr;
    }
}

// Every concrete component derives through this: it supplies the copy used by
// instantiation and tells the engine which per-frame hooks the class overrides.
//   class Speedometer : public Cloneable<Speedometer> { ... };
template <class Self, class Base = Component>
class Cloneable : public Base {
public:
    Cloneable() { this->hooks_ = Component::template hookMaskOf<Self>(); }
    Cloneable(const Cloneable&) = default;
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Self>(static_cast<const Self&>(*this));
    }
};

}  // namespace lap
