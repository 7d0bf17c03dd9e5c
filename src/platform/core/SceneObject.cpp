/*
 * Implements the life cycle of scene objects and the component members that need the full object
 * and engine types. Live objects report changes of name, tag, activation and components to the
 * engine, while templates only store them. Activation runs in two phases, first updating flags
 * down the hierarchy and then notifying the engine. Destruction is requested through the engine,
 * and the life tokens turn handles empty once an object or component is really gone.
 */
#include "platform/core/SceneObject.h"

#include <cxxabi.h>

#include <cstdlib>

#include "platform/core/Engine.h"

namespace lap {

SceneObject::SceneObject(Engine& engine, Scene* scene, std::string name, bool isTemplate)
    : engine_(engine),
      scene_(scene),
      name_(std::move(name)),
      isTemplate_(isTemplate),
      life_(std::make_shared<Life>()),
      transform_(*this) {}

SceneObject::~SceneObject() {
    // Cleared before the components are, so handles to this object already read as empty in their
    // destructors.
    life_->alive = false;
    // Components go first: their destructors may still look at the object.
    components_.clear();
}

void SceneObject::setName(std::string name) {
    // removeName() receives only the object, so it has to run while name_ still holds the old
    // name; setTag() follows the same order.
    if (!isTemplate_) engine_.objects_.removeName(*this);
    name_ = std::move(name);
    if (!isTemplate_) engine_.objects_.addName(*this);
}

void SceneObject::setTag(std::string tag) {
    if (!isTemplate_) engine_.objects_.removeTag(*this);
    tag_ = std::move(tag);
    if (!isTemplate_) engine_.objects_.addTag(*this);
}

// Under an inactive parent only activeSelf_ changes: the effective state stays false and the
// engine is told nothing.
void SceneObject::setActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    refreshActiveInHierarchy();
}

void SceneObject::refreshActiveInHierarchy() {
    // The whole subtree takes its new state before any hook runs, so an activation hook
    // already finds the children it looks up (by name, say) active.
    std::vector<SceneObject*> changed;
    collectActivationChanges(changed);
    for (SceneObject* o : changed)
        if (!o->isTemplate_ && !o->destroyPending_)
            engine_.objectActivationChanged(*o, o->activeInHierarchy_);
}

// Appends this object before its descendants, so parents are notified first. An object whose
// effective state is unchanged ends the descent, because its children depend on nothing else above
// them: when a parent is switched on, a child with activeSelf_ false stays off along with its
// whole subtree.
void SceneObject::collectActivationChanges(std::vector<SceneObject*>& changed) {
    Transform* p = transform_.parent();
    bool now = activeSelf_ && (!p || p->object().activeInHierarchy_);
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    changed.push_back(this);
    for (Transform* c : transform_.children()) c->object().collectActivationChanges(changed);
}

void SceneObject::parentChanged() {
    refreshActiveInHierarchy();
}

void SceneObject::attach(std::unique_ptr<Component> c) {
    // The owner must be set before componentAttached(), because the component reaches the engine
    // and its transform through it.
    c->owner_ = this;
    Component& ref = *c;
    components_.push_back(std::move(c));
    if (!isTemplate_) engine_.componentAttached(ref);
}

Component& SceneObject::addComponentCopy(const Component& source) {
    auto c = source.clone();
    Component& ref = *c;
    attach(std::move(c));
    return ref;
}

void SceneObject::destroy() {
    // The flag makes repeated calls harmless, and it also keeps later activation changes from
    // being reported for this object.
    if (destroyPending_) return;
    destroyPending_ = true;
    engine_.destroyLater(*this);
}

void SceneObject::setInterpolated(bool on) {
    if (interpolated_ == on || isTemplate_) {
        interpolated_ = on;
        return;
    }
    interpolated_ = on;
    engine_.setInterpolated(*this, on);
}

// Works on the root, so calling it on a child moves the parents and siblings too. Only the owning
// pointers change lists; the objects stay at their addresses, so handles and transform links
// remain valid. It does nothing when the root is already persistent or has no scene.
void SceneObject::keepAcrossLoads() {
    SceneObject& root = transform_.root()->object();
    Scene& target = engine_.persistentScene();
    Scene* from = root.scene_;
    if (from == &target || !from) return;
    std::vector<SceneObject*> subtree;
    auto collect = [&](auto& self, SceneObject& o) -> void {
        subtree.push_back(&o);
        for (Transform* c : o.transform_.children()) self(self, c->object());
    };
    collect(collect, root);
    for (SceneObject* o : subtree) {
        o->scene_ = &target;
        for (auto it = from->objects_.begin(); it != from->objects_.end(); ++it) {
            if (it->get() == o) {
                target.objects_.push_back(std::move(*it));
                // Erasing invalidates the iterator, so the loop must end here.
                from->objects_.erase(it);
                break;
            }
        }
    }
}

// Component members that need the complete types.

Component::~Component() {
    // Runs after the derived destructor, so during that one handles to the component still read as
    // set.
    life_->alive = false;
}

GameTime& Component::time() const {
    return owner_->engine().time();
}

std::string Component::typeName() const {
    return demangle(typeid(*this).name());
}

// Falls back to the mangled name when demangling fails. The returned buffer is malloc'ed, hence
// free(), which also accepts null. Only a leading namespace is cut: "lap::Transform" becomes
// "Transform".
std::string demangle(const char* mangled) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    if (name.rfind("lap::", 0) == 0) name = name.substr(5);
    return name;
}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // The new flag is kept in any case, but hooks switch only for a created component on a live
    // object that is active in the hierarchy.
    if (!owner_ || owner_->isTemplate() || !created_ || !owner_->activeInHierarchy()) return;
    if (on)
        engine().enableHooks(*this);
    else
        engine().disableHooks(*this);
}

SceneObject* Component::find(std::string_view name) const {
    return engine().find(name);
}
SceneObject* Component::findWithTag(std::string_view tag) const {
    return engine().findWithTag(tag);
}
void Component::startSequence(Sequence s) {
    engine().startSequence(const_cast<Component&>(*this), std::move(s));
}

}  // namespace lap
