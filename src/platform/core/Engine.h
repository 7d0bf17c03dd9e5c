#pragma once
// The engine: scenes and their objects, the frame loop, time, lookups, timed sequences
// and the services the platform provides (store, audio, input, ads, HTTP...). The host
// (headless or windowed) owns one and calls frame() once per frame.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/DebugDraw.h"
#include "platform/core/ObjectIndex.h"
#include "platform/core/RenderInterpolation.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/SceneObject.h"
#include "platform/core/SequenceRunner.h"
#include "platform/core/Time.h"

namespace lap {

// A platform piece that needs a turn every frame (HTTP polling, audio output, ads).
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void beginFrame(Engine& engine) {}  // before anything else of the frame
    virtual void endFrame(Engine& engine) {}    // after drawing, before destruction and loads
};

// Steps the physics world once per fixed step, after the physics hooks; delivers trigger
// entries through Engine::dispatchTriggerEnter.
class PhysicsStepper {
public:
    virtual ~PhysicsStepper() = default;
    virtual void simulate(float dt) = 0;
};

// The graphics quality level (0, 1, 2) as a platform setting; the renderer reads it.
class QualitySettings {
public:
    int level() const { return level_; }
    void setLevel(int level);
    int levelCount() const { return 3; }
    std::function<void(int)> onChange;

private:
    int level_ = 2;
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Build list and scene loading. Loads take effect at the end of the frame.
    void registerScene(SceneEntry entry);
    const SceneEntry* sceneEntry(int index) const;
    const SceneEntry* sceneEntry(std::string_view name) const;
    bool loadScene(std::string_view name);
    bool loadScene(int index);
    std::shared_ptr<AsyncLoad> loadSceneAsync(int index);
    // Loads now (outside a frame): for hosts and tests.
    bool loadSceneNow(int index);
    bool loadSceneNow(std::string_view name);
    Scene& activeScene() { return *activeScene_; }
    const std::string& activeSceneName() const { return activeScene_->name(); }
    Scene& persistentScene() { return *persistent_; }
    // Preparation of asynchronous loads on the main thread (deterministic headless runs).
    void setSynchronousPreparation(bool on) { loader_.setSynchronousPreparation(on); }
    // Why the last scene could not be made (its preparation or assembly threw, on either
    // thread); empty while every scene was made. A failed scene also asks the engine to
    // quit: the run cannot go on with half a scene.
    const std::string& sceneFailure() const { return sceneFailure_; }

    // Objects.
    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
    SceneObject& instantiate(const SceneObject& source);
    SceneObject& instantiate(const SceneObject& source, const Vec3& position, const Quat& rotation,
                             Transform* parent = nullptr);

    // Lookups (kept by ObjectIndex): active objects of every loaded scene and the persistent
    // set.
    SceneObject* find(std::string_view name) const;
    SceneObject* findWithTag(std::string_view tag) const;
    std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
    // The first component of exactly this type on an active object.
    template <class T>
    T* findFirst() const {
        return objects_.findFirst<T>();
    }
    // Every live component of exactly this type (active or not), in creation order.
    template <class T>
    void forEach(const std::function<void(T&)>& fn) const {
        objects_.forEach<T>(fn);
    }
    // The active object tagged "MainCamera".
    SceneObject* mainCamera() const;

    GameTime& time() { return time_; }
    const GameTime& time() const { return time_; }
    QualitySettings& quality() { return quality_; }
    DebugDraw& debugLines() { return debugLines_; }
    std::mt19937_64& random() { return random_; }
    void seed(uint64_t s) { random_.seed(s); }

    // One frame of `frameMicros` unscaled time. `draw` runs after the after-update hooks.
    void frame(int64_t frameMicros, const std::function<void()>& draw = {});
    // The unscaled length of the frame being run, already known in EngineSystem::beginFrame
    // (where GameTime still reads the previous frame), so input can ramp by this frame's dt.
    int64_t currentFrameMicros() const { return currentFrameMicros_; }
    // Runs onDrawDebug of every active component into `draw`.
    void drawDebug(DebugDraw& draw);
    // Around drawing: puts every interpolated object at its pose between its last two
    // physics poses (one physics step behind, so the motion is smooth), runs the
    // components' onPreRender, and afterwards puts everything back as it was.
    void beginRender();
    void endRender();
    // How far the frame is between the last physics step and the next (0..1).
    float physicsAlpha() const;

    // Services, keyed by their interface type. Game code asks for them many times a frame:
    // a short list compared by type identity answers before the map is hashed.
    template <class T>
    T* service() const {
        const std::type_info* type = &typeid(T);
        for (const auto& [t, p] : serviceList_)
            if (t == type) return static_cast<T*>(p);
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    template <class T>
    void setService(std::shared_ptr<T> s) {
        services_[std::type_index(typeid(T))] = std::shared_ptr<void>(s, s.get());
        const std::type_info* type = &typeid(T);
        for (auto& [t, p] : serviceList_)
            if (t == type) {
                p = s.get();
                return;
            }
        serviceList_.emplace_back(type, s.get());
    }
    void addSystem(EngineSystem* s);
    void removeSystem(EngineSystem* s);
    void setPhysics(PhysicsStepper* p) { physics_ = p; }
    void setInterpolated(SceneObject& o, bool on);

    // False in runs that show nothing (headless, unless pictures are taken): work whose
    // only effect is on what is drawn (visual wheels, minimap markers) may be skipped.
    bool drawn() const { return drawn_; }
    void setDrawn(bool on) { drawn_ = on; }

    // The process ends once this engine goes: its objects are left to go with the process's
    // memory instead of being taken apart one by one (the services still close, so files
    // are closed and threads joined). Nothing of theirs runs again: no destroy or disable.
    void leaveObjectsAtExit() { leaveObjects_ = true; }

    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // Engine side, for the platform and the objects.
    void startSequence(Component& owner, Sequence seq);
    int runningSequences(const Component* owner = nullptr) const;
    void dispatchTriggerEnter(SceneObject& trigger, Collider& other);
    // Runs fn, turning a thrown failure into one logged error naming the component.
    void guarded(Component* c, const char* what, const std::function<void()>& fn);
    // Logs a failed call; an identical failure in a row is logged again only now and then.
    void reportFailure(const std::string& message);

private:
    friend class SceneObject;
    friend class Component;
    friend class Scene;
    friend struct WaitAwaitable;
    template <class F>
    void call(Component* c, const char* what, F&& f);
    SceneObject& newObject(Scene& scene, std::string name, SceneObject* parent, bool isTemplate);
    void registerComponent(Component& c);
    void componentAttached(Component& c);
    void objectActivationChanged(SceneObject& o, bool nowActive);
    void wake(Component& c);
    void enableHooks(Component& c);
    void disableHooks(Component& c);
    void runPendingStarts();
    void destroyLater(SceneObject& o);
    void processDestroyQueue();
    void destroyObjectsNow(const std::vector<SceneObject*>& roots);
    void compact();
    bool performLoad(const SceneEntry& entry);
    void activateTree(SceneObject& root);
    SceneObject& cloneTree(const SceneObject& src, Scene& scene, SceneObject* parent,
                           RefRemap& remap);

    SequenceRunner sequences_;  // declared first: made before the scenes, gone after them
    SceneLoader loader_;  // the engine's destructor joins its loading thread before the scenes go
    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Scene> activeScene_;
    std::string sceneFailure_;
    void failScene(const SceneEntry& entry, const std::string& what);

    ObjectIndex objects_;
    std::vector<Component*> updateList_, lateList_, fixedList_, debugList_, preRenderList_;
    RenderInterpolation interpolation_;
    bool rendering_ = false;
    std::vector<Component*> pendingStarts_;
    std::vector<SceneObject*> destroyQueue_;
    bool needsCompact_ = false;
    int deferHooks_ = 0;

    GameTime time_;
    QualitySettings quality_;
    DebugDraw debugLines_;
    std::mt19937_64 random_{12345};
    std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
    std::vector<std::pair<const std::type_info*, void*>>
        serviceList_;  // the same, by type identity
    std::vector<EngineSystem*> systems_;
    PhysicsStepper* physics_ = nullptr;
    bool quitRequested_ = false;
    bool drawn_ = true;
    bool tearingDown_ = false;
    bool leaveObjects_ = false;
    std::vector<std::pair<std::string, int64_t>> recentFailures_;
    int64_t currentFrameMicros_ = 0;
};

}  // namespace lap
