#pragma once
// The engine's scene loader: the build list, the load asked for during a frame, and the
// asynchronous load whose preparation runs on a loading thread (or on the main thread for
// deterministic headless runs). The engine makes the scene itself; the loader only says
// which one and whether its preparation is done.
#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/Scene.h"

namespace lap {

class SceneLoader {
public:
    SceneLoader() = default;
    ~SceneLoader() { joinWorker(); }
    SceneLoader(const SceneLoader&) = delete;
    SceneLoader& operator=(const SceneLoader&) = delete;

    // A scene with the same build index replaces the one registered before.
    void registerScene(SceneEntry entry);
    const SceneEntry* entry(int index) const;
    const SceneEntry* entry(std::string_view name) const;

    // Asks for a load at the end of the frame (false, with an error logged, when the
    // build list has no such scene).
    bool request(std::string_view name);
    bool request(int index);
    // The load asked for, once: empty when none is.
    const SceneEntry* takeRequest() { return std::exchange(pending_, nullptr); }

    // Starts an asynchronous load. A loading thread starts its preparation at once; on the
    // main thread (synchronous preparation) the next step() runs it.
    std::shared_ptr<AsyncLoad> requestAsync(int index);
    // Starts a preparation asked for, and hands its progress (0..0.9) to its operation.
    void step();
    void setSynchronousPreparation(bool on) { syncPrepare_ = on; }

    // True when this scene is the asynchronous load's and its preparation is done.
    bool preparedFor(const SceneEntry& entry) const {
        return async_.entry == &entry && async_.prepared && async_.prepared->load();
    }
    // True when an asynchronous load's preparation has finished (well or not).
    bool asyncPrepared() const { return async_.entry && async_.started && async_.prepared->load(); }
    const SceneEntry* asyncEntry() const { return async_.entry; }
    const std::shared_ptr<AsyncLoad>& asyncOp() const { return async_.op; }
    // True when the asynchronous load's preparation has finished and failed.
    bool failedAsync() const { return asyncPrepared() && !async_.failure->empty(); }
    // Why the preparation failed (empty when it did not); read after joinWorker().
    const std::string& asyncFailure() const { return *async_.failure; }
    static void complete(AsyncLoad& op) {
        op.progress_ = 1.0f;
        op.done_ = true;
    }
    // Forgets the asynchronous load (its worker must be joined).
    void clearAsync() { async_ = PendingAsync{}; }
    void joinWorker() {
        if (async_.worker.joinable()) async_.worker.join();
    }

private:
    std::vector<SceneEntry> buildList_;
    const SceneEntry* pending_ = nullptr;
    struct PendingAsync {
        const SceneEntry* entry = nullptr;
        std::shared_ptr<AsyncLoad> op;
        std::shared_ptr<std::atomic<float>> progress;
        std::shared_ptr<std::atomic<bool>> prepared;
        std::shared_ptr<std::string> failure;  // written by the worker before `prepared`
        std::thread worker;
        bool started = false;
    } async_;
    bool syncPrepare_ = false;
};

}  // namespace lap
