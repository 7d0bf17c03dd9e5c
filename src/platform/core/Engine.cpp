/*
 * Runs the frame loop and manages the life of objects, components and scenes. A component is
 * listed under the hooks it overrides when it is attached, then goes through wake, enableHooks and
 * runPendingStarts before the per-frame loops call it. The counter deferHooks_ holds those steps
 * back while a tree or scene is still being built. Destruction is queued, and destroyed components
 * leave null entries in the hook lists until compact removes them. Hooks run through call, which
 * turns their exceptions into log messages.
 */
#include "platform/core/Engine.h"

#include <algorithm>
#include <exception>
#include <unordered_set>

#include "platform/core/Log.h"

namespace lap {

void QualitySettings::setLevel(int level) {
    // Out-of-range levels are pulled to the nearest valid one. The listener is told on each call,
    // even when the level stays the same.
    level_ = std::clamp(level, 0, levelCount() - 1);
    if (onChange) onChange(level_);
}

Scene::Scene(Engine& engine, std::string name, int buildIndex)
    : engine_(engine), name_(std::move(name)), buildIndex_(buildIndex) {}
Scene::~Scene() = default;

SceneObject& Scene::create(std::string name, SceneObject* parent) {
    return engine_.newObject(*this, std::move(name), parent, false);
}
SceneObject& Scene::createTemplate(std::string name, SceneObject* parent) {
    return engine_.newObject(*this, std::move(name), parent, true);
}
std::vector<SceneObject*> Scene::roots() const {
    std::vector<SceneObject*> out;
    for (auto& o : objects_)
        if (!o->transform().parent()) out.push_back(o.get());
    return out;
}

// Writes what the sequence waits for into its promise, where the scheduler can read it. The
// condition is moved out, so one awaitable serves one wait.
void WaitAwaitable::await_suspend(Sequence::Handle h) {
    auto& p = h.promise();
    Engine& e = *p.engine;
    const GameTime& t = e.time();
    p.wait.kind = kind;
    p.wait.setInFrame = t.frameCount();
    p.wait.condition = std::move(condition);
    // A wait begun inside a physics step counts from the physics clock, one begun elsewhere from
    // the scaled frame clock; real-time waits ignore both.
    if (kind == SequenceWait::Kind::ScaledUntil)
        p.wait.untilMicros =
            (t.inFixedStep() ? t.fixedMicros() : t.scaledMicros()) + toMicros(seconds);
    else if (kind == SequenceWait::Kind::RealUntil)
        p.wait.untilMicros = t.unscaledMicros() + toMicros(seconds);
}

Engine::Engine()
    : sequences_(*this),
      persistent_(std::make_unique<Scene>(*this, "DontDestroyOnLoad", -1)),
      activeScene_(std::make_unique<Scene>(*this, "", -1)) {}

Engine::~Engine() {
    tearingDown_ = true;
    loader_.joinWorker();
    sequences_.endAll();
    // Releasing the pointers drops ownership without deleting: no onDisable or onDestroy runs, and
    // the memory is left to the end of the process.
    if (leaveObjects_) {
        for (Scene* scene : {activeScene_.get(), persistent_.get()})
            for (auto& o : scene->objects_) (void)o.release();
    } else {
        // Both scenes are queued before the queue is worked through, so objects of either can
        // still reach the other's in their last hooks.
        for (auto& o : activeScene_->objects_) destroyLater(*o);
        for (auto& o : persistent_->objects_) destroyLater(*o);
        processDestroyQueue();
    }
    // Services go now, while the lists they take themselves out of (the systems) still stand:
    // left to the members' own order, the services would outlive those lists.
    serviceList_.clear();
    services_.clear();
}

template <class F>
void Engine::call(Component* c, const char* what, F&& f) {
    // A hook that throws is reported and the caller carries on with the next component. Only
    // exceptions derived from std::exception are caught; others pass through.
    try {
        f();
    } catch (const std::exception& e) {
        reportFailure(c->typeName() + " (" + what + ") on '" + c->object().name() +
                      "': " + e.what());
    }
}

void Engine::reportFailure(const std::string& message) {
    // The same failure every frame would flood the log: say it once, then only now and
    // then with a count. A few recent messages are remembered, so two failures that
    // alternate are both recognised.
    for (auto& [text, count] : recentFailures_) {
        if (text != message) continue;
        ++count;
        // The first occurrence is logged below with count 1; after that only the 600th, 1200th and
        // so on are, which at 60 failures a second means every ten seconds.
        if (count % 600 == 0)
            log::error(message + " (repeated " + std::to_string(count) + " times)");
        return;
    }
    // The entry added longest ago makes room. If that message turns up again it counts as new and
    // is logged in full.
    if (recentFailures_.size() >= 16) recentFailures_.erase(recentFailures_.begin());
    recentFailures_.emplace_back(message, 1);
    log::error(message);
}

// Gives code in other files the same catching as call, whose template body is defined here.
void Engine::guarded(Component* c, const char* what, const std::function<void()>& fn) {
    call(c, what, fn);
}

// ---------------------------------------------------------------- build list and loads

void Engine::registerScene(SceneEntry entry) {
    loader_.registerScene(std::move(entry));
}
const SceneEntry* Engine::sceneEntry(int index) const {
    return loader_.entry(index);
}
const SceneEntry* Engine::sceneEntry(std::string_view name) const {
    return loader_.entry(name);
}
bool Engine::loadScene(std::string_view name) {
    return loader_.request(name);
}
bool Engine::loadScene(int index) {
    return loader_.request(index);
}
std::shared_ptr<AsyncLoad> Engine::loadSceneAsync(int index) {
    return loader_.requestAsync(index);
}

// Loads at once instead of at the end of the frame. Not for use from a hook of the active scene:
// its objects, including the component whose hook is running, are freed before this returns.
bool Engine::loadSceneNow(int index) {
    if (!loadScene(index)) return false;
    bool made = performLoad(*loader_.takeRequest());
    // Objects that the new scene's creation hooks destroyed go now, without waiting for a frame.
    processDestroyQueue();
    return made;
}

bool Engine::loadSceneNow(std::string_view name) {
    if (!loadScene(name)) return false;
    bool made = performLoad(*loader_.takeRequest());
    processDestroyQueue();
    return made;
}

void Engine::failScene(const SceneEntry& entry, const std::string& what) {
    log::error("scene '" + entry.name + "' could not be made: " + what);
    // The first reason is kept for the run; later failures are only logged.
    if (sceneFailure_.empty()) sceneFailure_ = what;
    quit();
}

// Swaps the active scene for a new one: destroys the old objects, prepares the data if that is
// still to be done, assembles with hooks held back, then wakes what was made. When assembly
// throws, the objects made so far are still woken, but the result is false.
bool Engine::performLoad(const SceneEntry& entry) {
    // Queuing roots is enough, as children go with them. Objects in persistent_ are not touched,
    // which is how they outlast a load.
    for (auto& o : activeScene_->objects_)
        if (!o->transform().parent()) destroyLater(*o);
    // Must come before activeScene_ is replaced: dropping the old scene directly would free its
    // objects without their last hooks and leave dangling pointers in the hook lists.
    processDestroyQueue();
    activeScene_ = std::make_unique<Scene>(*this, entry.name, entry.index);
    bool prepared = loader_.preparedFor(entry);
    // Data already prepared by the asynchronous load is not prepared again. Otherwise the work
    // runs here and blocks the frame, and nobody reads its progress.
    if (entry.prepare && !prepared) {
        std::atomic<float> progress{0};
        try {
            entry.prepare(progress);
        } catch (const std::exception& e) {
            failScene(entry, e.what());
            return false;
        }
    }
    // With hooks held back, onCreate first runs when the whole scene stands, so it can look up
    // objects whatever order they were made in.
    ++deferHooks_;
    bool assembled = true;
    try {
        if (entry.assemble) entry.assemble(*activeScene_);
    } catch (const std::exception& e) {
        failScene(entry, e.what());
        assembled = false;
    }
    --deferHooks_;
    // Creation hooks may move objects (kept across loads) or make new ones (woken at
    // once): walk a snapshot of what the assembly made.
    std::vector<Ref<SceneObject>> made;
    made.reserve(activeScene_->objects_.size());
    for (auto& p : activeScene_->objects_) made.emplace_back(p.get());
    for (auto& ref : made) {
        SceneObject* o = ref.get();
        // A hook of an earlier object may have destroyed or deactivated this one since the
        // snapshot was taken.
        if (!o || o->isTemplate() || !o->activeInHierarchy()) continue;
        // Indexed and re-measured each round, because a hook may attach components and make the
        // vector reallocate.
        for (size_t k = 0; k < o->components_.size(); ++k) {
            Component* c = o->components_[k].get();
            wake(*c);
            // Checked after wake, since onCreate may have disabled the component or deactivated
            // its object.
            if (c->enabled() && o->activeInHierarchy()) enableHooks(*c);
        }
    }
    return assembled;
}

// ---------------------------------------------------------------- objects

SceneObject& Engine::newObject(Scene& scene, std::string name, SceneObject* parent,
                               bool isTemplate) {
    // A template's children are templates too, whatever the caller asked for, and a child is
    // stored in its parent's scene rather than in the one passed in.
    if (parent && parent->isTemplate()) isTemplate = true;
    Scene& home = parent && parent->scene() ? *parent->scene() : scene;
    auto obj = std::make_unique<SceneObject>(*this, &home, std::move(name), isTemplate);
    SceneObject& o = *obj;
    home.objects_.push_back(std::move(obj));
    // Templates stay out of the name and tag indexes, so lookups through them find live objects
    // only. destroyObjectsNow skips them in the same way when it removes entries.
    if (!isTemplate) {
        objects_.addName(o);
        objects_.addTag(o);
    }
    if (parent) {
        // objectActivationChanged returns early while the counter is above zero, so a change of
        // state caused by the new parent runs no hooks.
        ++deferHooks_;
        o.transform().setParent(&parent->transform(), false);
        --deferHooks_;
    }
    return o;
}

SceneObject& Engine::createObject(std::string name, SceneObject* parent) {
    return newObject(*activeScene_, std::move(name), parent, false);
}

// Copies the object, its components and then its children, depth first, noting each original with
// its copy in `remap`. Handles still point at the originals afterwards; instantiate redirects
// them. A copy of a template is a live object, unless its parent is itself a template.
SceneObject& Engine::cloneTree(const SceneObject& src, Scene& scene, SceneObject* parent,
                               RefRemap& remap) {
    SceneObject& o = newObject(scene, src.name(), parent, false);
    o.setTag(src.tag());
    o.layer_ = src.layer_;
    o.activeSelf_ = src.activeSelf_;
    // activeSelf_ was written straight to the field, so the state derived from it and the parents
    // has to be worked out again.
    o.refreshActiveInHierarchy();
    o.transform().setLocalPosition(src.transform().localPosition());
    o.transform().setLocalRotation(src.transform().localRotation());
    o.transform().setLocalScale(src.transform().localScale());
    remap.objects.push_back({&src, &o});
    for (auto& c : src.components_) {
        auto copy = c->clone();
        // Noted before attach takes the pointer over; afterwards `copy` is empty. The component
        // keeps its address through the move.
        remap.components.push_back({c.get(), copy.get()});
        o.attach(std::move(copy));
    }
    for (Transform* ch : src.transform().children()) cloneTree(ch->object(), scene, &o, remap);
    return o;
}

SceneObject& Engine::instantiate(const SceneObject& source) {
    return instantiate(source, source.transform().position(), source.transform().rotation());
}

SceneObject& Engine::instantiate(const SceneObject& source, const Vec3& position,
                                 const Quat& rotation, Transform* parent) {
    // Clones, redirects handles, places the copy and only then lets hooks run, so onCreate sees
    // final references and the final pose.
    ++deferHooks_;
    Scene& scene = parent && parent->object().scene() ? *parent->object().scene() : *activeScene_;
    RefRemap remap;
    SceneObject& root = cloneTree(source, scene, parent ? &parent->object() : nullptr, remap);
    // Needs the complete remap: a component near the root may refer to an object that was copied
    // last.
    for (auto& [from, to] : remap.components) to->visitRefs(remap);
    root.transform().setPositionAndRotation(position, rotation);
    --deferHooks_;
    // During a scene's assembly the counter is still above zero here, and performLoad wakes the
    // copies in the active scene together with the rest.
    if (deferHooks_ == 0) activateTree(root);
    return root;
}

// Wakes an object's own components before its children's, and stops at an inactive object, leaving
// its whole subtree asleep.
void Engine::activateTree(SceneObject& root) {
    if (!root.activeInHierarchy()) return;
    for (size_t k = 0; k < root.components_.size(); ++k) {
        Component* c = root.components_[k].get();
        wake(*c);
        if (c->enabled() && root.activeInHierarchy()) enableHooks(*c);
    }
    auto children = root.transform().children();
    for (Transform* ch : children) activateTree(ch->object());
}

SceneObject* Engine::find(std::string_view name) const {
    return objects_.find(name);
}
SceneObject* Engine::findWithTag(std::string_view tag) const {
    return objects_.findWithTag(tag);
}
SceneObject* Engine::mainCamera() const {
    return findWithTag("MainCamera");
}

std::vector<SceneObject*> Engine::findAllWithTag(std::string_view tag) const {
    return objects_.findAllWithTag(tag);
}

// ---------------------------------------------------------------- component life cycle

void Engine::registerComponent(Component& c) {
    // Inactive components are listed as well; the loops test their state on each call, so
    // switching one on or off leaves the lists alone.
    objects_.addComponent(c);
    uint32_t h = c.hooks();
    if (h & kHookUpdate) updateList_.push_back(&c);
    if (h & kHookLateUpdate) lateList_.push_back(&c);
    if (h & kHookFixedUpdate) fixedList_.push_back(&c);
    if (h & kHookDebugDraw) debugList_.push_back(&c);
    if (h & kHookPreRender) preRenderList_.push_back(&c);
}

void Engine::componentAttached(Component& c) {
    // Registered even when hooks are held back or the object is inactive, because the later wake
    // does not do it.
    registerComponent(c);
    if (deferHooks_ > 0 || !c.object().activeInHierarchy()) return;
    wake(c);
    if (c.enabled() && c.object().activeInHierarchy()) enableHooks(c);
}

void Engine::wake(Component& c) {
    if (c.created_) return;
    // Set before the call, so an onCreate that leads back here does not run twice and one that
    // throws is not tried again.
    c.created_ = true;
    call(&c, "creation", [&] { c.onCreate(); });
}

// Runs onEnable once per activation and queues onStart for the next runPendingStarts. An object
// already marked for destruction gets neither.
void Engine::enableHooks(Component& c) {
    if (c.enabledCalled_ || c.object().destroyPending()) return;
    c.enabledCalled_ = true;
    call(&c, "activation", [&] { c.onEnable(); });
    if (!c.started_ && !c.startQueued_) {
        c.startQueued_ = true;
        pendingStarts_.push_back(&c);
    }
}

void Engine::disableHooks(Component& c) {
    // Keeps the hooks paired: onDisable runs only after an onEnable that has not yet been matched.
    if (!c.enabledCalled_) return;
    c.enabledCalled_ = false;
    call(&c, "deactivation", [&] { c.onDisable(); });
}

void Engine::objectActivationChanged(SceneObject& o, bool nowActive) {
    if (deferHooks_ > 0) return;
    for (size_t k = 0; k < o.components_.size(); ++k) {
        Component* c = o.components_[k].get();
        if (nowActive) {
            wake(*c);
            if (c->enabled() && o.activeInHierarchy()) enableHooks(*c);
        } else if (c->enabled()) {
            disableHooks(*c);
        }
    }
}

void Engine::runPendingStarts() {
    // Starts may create objects whose own starts then run in the same pass.
    while (!pendingStarts_.empty()) {
        std::vector<Component*> batch;
        // New starts land in the emptied member list, not in the batch being walked, and the outer
        // loop picks them up.
        batch.swap(pendingStarts_);
        for (Component* c : batch) {
            if (!c) continue;
            // Cleared before the test below, so a component disabled while it waited is queued
            // again by its next activation.
            c->startQueued_ = false;
            if (c->started_ || !c->isActiveAndEnabled()) continue;
            c->started_ = true;
            call(c, "first activation", [&] { c->onStart(); });
        }
    }
}

// ---------------------------------------------------------------- the frame

// One frame, in this order:
//  1. the platform systems' beginFrame (device input, HTTP, audio), with this frame's length;
//  2. the asynchronous scene load takes a step;
//  3. the clock moves on and says how many fixed physics steps are due (0, 1 or a few);
//  4. components added since the last frame get onStart;
//  5. each physics step: interpolated poses recorded, every fixedUpdate, the physics world
//     simulates (trigger entries arrive from it), poses recorded again;
//  6. every update (the frame step), then the timed sequences whose wait is over resume;
//  7. every lateUpdate;
//  8. drawing (the host's `draw`: Engine::beginRender puts interpolated objects between
//     their physics poses and runs onPreRender, Engine::endRender puts them back);
//  9. the platform systems' endFrame;
// 10. objects destroyed during the frame go, then a requested scene load happens (or a
//     prepared asynchronous one its operation lets in completes), and the hook lists are
//     compacted.
// The probe test `CoreTest.HookOrderWithinAFrame` pins the component hooks' part of it.
void Engine::frame(int64_t frameMicros, const std::function<void()>& draw) {
    currentFrameMicros_ = frameMicros;
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->beginFrame(*this);
    loader_.step();
    int steps = time_.beginFrame(frameMicros);
    runPendingStarts();
    // Lines are kept through frames without a physics step; otherwise those recorded in a step
    // would vanish before the next one is due.
    if (steps > 0) debugLines_.clear();
    for (int s = 0; s < steps; ++s) {
        interpolation_.beforeStep();
        time_.beginFixedStep();
        // Walked by index because a hook may append to the list. A component added here has not
        // had onStart, so the started_ test leaves it out until a later frame.
        for (size_t i = 0; i < fixedList_.size(); ++i) {
            Component* c = fixedList_[i];
            if (c && c->started_ && c->isActiveAndEnabled())
                call(c, "physics step", [c] { c->fixedUpdate(); });
        }
        if (physics_) physics_->simulate(time_.fixedDeltaTime());
        time_.endFixedStep();
        interpolation_.afterStep();
    }
    for (size_t i = 0; i < updateList_.size(); ++i) {
        Component* c = updateList_[i];
        if (c && c->started_ && c->isActiveAndEnabled())
            call(c, "frame step", [c] { c->update(); });
    }
    sequences_.resumeDue();
    for (size_t i = 0; i < lateList_.size(); ++i) {
        Component* c = lateList_[i];
        if (c && c->started_ && c->isActiveAndEnabled())
            call(c, "after-update step", [c] { c->lateUpdate(); });
    }
    if (draw) draw();
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->endFrame(*this);

    // Runs before any load, so objects destroyed in this frame get their last hooks while the
    // scene around them still stands.
    processDestroyQueue();
    if (const SceneEntry* e = loader_.takeRequest()) performLoad(*e);
    // A prepared scene waits until its operation allows activation; a failed one does not, since
    // there is nothing left to wait for.
    if (loader_.asyncPrepared() &&
        (loader_.asyncOp()->allowSceneActivation || loader_.failedAsync())) {
        loader_.joinWorker();
        const SceneEntry* e = loader_.asyncEntry();
        auto op = loader_.asyncOp();
        if (!loader_.asyncFailure().empty()) {
            // The scene stays as it is (its loading screen); the run ends with the reason.
            failScene(*e, loader_.asyncFailure());
        } else {
            performLoad(*e);
            SceneLoader::complete(*op);
        }
        loader_.clearAsync();
    }
    // Clears what the hooks of a scene loaded just above have queued.
    processDestroyQueue();
    if (needsCompact_ || sequences_.hasEndedSlots()) compact();
}

void Engine::drawDebug(DebugDraw& draw) {
    for (size_t i = 0; i < debugList_.size(); ++i) {
        Component* c = debugList_[i];
        // Unlike the frame hooks, this does not ask for started_, so onDrawDebug may run before
        // onStart.
        if (c && c->isActiveAndEnabled()) call(c, "debug drawing", [&] { c->onDrawDebug(draw); });
    }
}

void Engine::setInterpolated(SceneObject& o, bool on) {
    if (on) {
        interpolation_.add(o);
    } else {
        interpolation_.remove(o);
        needsCompact_ = true;
    }
}

// How far the frame clock is past the last physics step, as a share of a step. With a 20 ms step,
// clocks at 50 and 40 ms give 0.5. The result may fall outside 0..1; beginRender clamps it.
float Engine::physicsAlpha() const {
    return float(double(time_.scaledMicros() - time_.fixedMicros()) / double(kFixedStepMicros));
}

void Engine::beginRender() {
    // A second call before endRender does nothing, so drawing poses are not taken for the real
    // ones.
    if (rendering_) return;
    rendering_ = true;
    interpolation_.beginDrawing(std::clamp(physicsAlpha(), 0.0f, 1.0f));
    for (size_t k = 0; k < preRenderList_.size(); ++k) {
        Component* c = preRenderList_[k];
        if (!c || !c->started_ || !c->isActiveAndEnabled()) continue;
        // Must precede the hook: it records the object's pose, which endRender puts back after
        // onPreRender has moved it.
        interpolation_.keep(c->object());
        call(c, "before drawing", [c] { c->onPreRender(); });
    }
}

void Engine::endRender() {
    if (!rendering_) return;
    interpolation_.endDrawing();
    rendering_ = false;
}

void Engine::dispatchTriggerEnter(SceneObject& trigger, Collider& other) {
    for (size_t k = 0; k < trigger.components_.size(); ++k) {
        Component* c = trigger.components_[k].get();
        // started_ is not required, so an object made during a physics step may get a trigger
        // entry before its onStart.
        if (c->isActiveAndEnabled()) call(c, "trigger entry", [&] { c->onTriggerEnter(other); });
    }
}

void Engine::addSystem(EngineSystem* s) {
    // Adding a system twice has no effect, so it gets one beginFrame and one endFrame per frame.
    // The pointer is not owned: a system must be removed before it is freed.
    if (std::find(systems_.begin(), systems_.end(), s) == systems_.end()) systems_.push_back(s);
}
void Engine::removeSystem(EngineSystem* s) {
    systems_.erase(std::remove(systems_.begin(), systems_.end(), s), systems_.end());
}

// ---------------------------------------------------------------- timed sequences

void Engine::startSequence(Component& owner, Sequence seq) {
    sequences_.start(owner, std::move(seq));
}

int Engine::runningSequences(const Component* owner) const {
    return sequences_.running(owner);
}

// ---------------------------------------------------------------- destruction

void Engine::destroyLater(SceneObject& o) {
    // The mark takes effect at once and stops further activation, while the object itself stays
    // usable until the queue is processed.
    o.destroyPending_ = true;
    destroyQueue_.push_back(&o);
}

void Engine::processDestroyQueue() {
    // Last hooks may destroy further objects; those form the next batch, until none are left.
    while (!destroyQueue_.empty()) {
        std::vector<SceneObject*> batch;
        batch.swap(destroyQueue_);
        // Keep only roots of what is queued: children go with their parent.
        std::unordered_set<SceneObject*> queued(batch.begin(), batch.end());
        std::vector<SceneObject*> roots;
        for (SceneObject* o : batch) {
            bool underQueued = false;
            // If A and its grandchild C are both queued, the walk up from C meets A and only A is
            // kept. Otherwise C would be collected twice and get onDestroy twice.
            for (Transform* t = o->transform().parent(); t && !underQueued; t = t->parent())
                underQueued = queued.count(&t->object()) != 0;
            if (!underQueued) roots.push_back(o);
        }
        destroyObjectsNow(roots);
    }
}

void Engine::destroyObjectsNow(const std::vector<SceneObject*>& roots) {
    // Everything that goes together is deactivated, then told it is destroyed, before any
    // of it is freed: a component's last hooks may still look at its neighbours.
    std::vector<SceneObject*> subtree;
    auto collect = [&](auto& self, SceneObject& o) -> void {
        subtree.push_back(&o);
        o.destroyPending_ = true;
        for (Transform* c : o.transform().children()) self(self, c->object());
    };
    for (SceneObject* root : roots) collect(collect, *root);
    // Templates are skipped in both hook passes, as their components were never woken.
    for (SceneObject* o : subtree)
        if (!o->isTemplate() && o->activeInHierarchy())
            for (auto& c : o->components_)
                if (c->enabled()) disableHooks(*c);
    for (SceneObject* o : subtree)
        if (!o->isTemplate())
            for (auto& c : o->components_)
                if (c->created_) call(c.get(), "destruction", [&] { c->onDestroy(); });
    std::unordered_set<Component*> dying;
    for (SceneObject* o : subtree) {
        for (auto& c : o->components_) {
            dying.insert(c.get());
            // The token is shared and outlives the component, so whoever still holds it can tell
            // that the component is gone.
            c->lifeToken()->alive = false;
        }
        o->lifeToken()->alive = false;
        if (!o->isTemplate()) {
            objects_.removeName(*o);
            objects_.removeTag(*o);
        }
    }
    if (!dying.empty()) {
        // Entries are set to null rather than erased: erasing would shift the rest and make an
        // index loop over the list skip one.
        auto clear = [&](std::vector<Component*>& v) {
            for (auto& c : v)
                if (c && dying.count(c)) c = nullptr;
        };
        clear(updateList_);
        clear(lateList_);
        clear(fixedList_);
        clear(debugList_);
        clear(preRenderList_);
        clear(pendingStarts_);
        objects_.forget(dying);
        sequences_.endOwnedBy(dying);
        needsCompact_ = true;
    }
    // Takes the roots out of surviving parents, whose child lists would otherwise point at freed
    // transforms.
    for (SceneObject* root : roots) root->transform().setParent(nullptr, false);
    std::unordered_set<SceneObject*> gone(subtree.begin(), subtree.end());
    for (Scene* scene : {activeScene_.get(), persistent_.get()}) {
        auto& v = scene->objects_;
        // The doomed objects are moved out first, so the scene's own list is already in order when
        // their destructors run.
        std::vector<std::unique_ptr<SceneObject>> doomed;
        for (auto& p : v)
            if (gone.count(p.get())) doomed.push_back(std::move(p));
        v.erase(std::remove(v.begin(), v.end(), nullptr), v.end());
        // Children first, so no transform outlives its parent's bookkeeping.
        std::reverse(doomed.begin(), doomed.end());
        doomed.clear();
    }
}

// Closes the gaps left by destruction, keeping the order of the rest. Entries shift, so it may run
// only when none of these lists is being walked, as at the end of frame.
void Engine::compact() {
    auto squeeze = [](std::vector<Component*>& v) {
        v.erase(std::remove(v.begin(), v.end(), nullptr), v.end());
    };
    squeeze(updateList_);
    squeeze(lateList_);
    squeeze(fixedList_);
    squeeze(debugList_);
    squeeze(preRenderList_);
    interpolation_.compact();
    objects_.compact();
    sequences_.compact();
    needsCompact_ = false;
}

}  // namespace lap
