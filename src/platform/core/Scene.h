#pragma once
// A loaded scene: the objects it owns and its templates. Scenes come from the build list
// (index, name, assembly function); loading one replaces the loaded scenes, and only the
// persistent set survives.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lap {

class Engine;
class SceneObject;

class Scene {
public:
    Scene(Engine& engine, std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    Engine& engine() const { return engine_; }

    // A live object of this scene (hooks run once the assembly is over).
    SceneObject& create(std::string name, SceneObject* parent = nullptr);
    // A template: never updated or found; Engine::instantiate copies it.
    SceneObject& createTemplate(std::string name, SceneObject* parent = nullptr);

    const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }
    std::vector<SceneObject*> roots() const;

private:
    friend class Engine;
    friend class SceneObject;
    Engine& engine_;
    std::string name_;
    int buildIndex_;
    std::vector<std::unique_ptr<SceneObject>> objects_;
};

// One entry of the build list.
struct SceneEntry {
    int index = -1;
    std::string name;
    // Builds the scene's objects. Runs on the main thread when the scene is activated.
    std::function<void(Scene&)> assemble;
    // Optional heavy preparation (geometry, textures) that touches no engine state; it may
    // run off the main thread during an asynchronous load and reports 0..1 progress.
    std::function<void(std::atomic<float>& progress)> prepare;
};

// Progress of an asynchronous load: 0 to 0.9 while loading, done once activated.
class AsyncLoad {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    // While false, a prepared scene waits (at progress 0.9) instead of replacing the
    // current one at the end of the frame.
    bool allowSceneActivation = true;

private:
    friend class SceneLoader;
    float progress_ = 0;
    bool done_ = false;
};

}  // namespace lap
