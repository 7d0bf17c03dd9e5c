/*
 * Keeps the build list and tracks one pending load and one asynchronous load for the engine to
 * pick up. A request stores a pointer into buildList_, so registering a scene afterwards can
 * invalidate it. For an asynchronous load, step() starts the preparation once, on a worker or in
 * place, and later calls only copy its progress to the caller's AsyncLoad. The worker and the main
 * thread share just the progress, the prepared flag and the failure text.
 */
#include "platform/core/SceneLoader.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace lap {

// The old entry with this index is erased first, so an index occurs once in the list; names may
// repeat, and then the lookup by name returns the earliest registered.
void SceneLoader::registerScene(SceneEntry entry) {
    buildList_.erase(std::remove_if(buildList_.begin(), buildList_.end(),
                                    [&](const SceneEntry& e) { return e.index == entry.index; }),
                     buildList_.end());
    buildList_.push_back(std::move(entry));
}

const SceneEntry* SceneLoader::entry(int index) const {
    for (auto& e : buildList_)
        if (e.index == index) return &e;
    return nullptr;
}

const SceneEntry* SceneLoader::entry(std::string_view name) const {
    for (auto& e : buildList_)
        if (e.name == name) return &e;
    return nullptr;
}

bool SceneLoader::request(std::string_view name) {
    const SceneEntry* e = entry(name);
    if (!e) {
        log::error("scene '" + std::string(name) + "' is not in the build list");
        return false;
    }
    // A later request in the same frame replaces this one, while a failed request leaves it as it
    // was.
    pending_ = e;
    return true;
}

bool SceneLoader::request(int index) {
    const SceneEntry* e = entry(index);
    if (!e) {
        log::error("no scene with build index " + std::to_string(index));
        return false;
    }
    pending_ = e;
    return true;
}

std::shared_ptr<AsyncLoad> SceneLoader::requestAsync(int index) {
    auto op = std::make_shared<AsyncLoad>();
    const SceneEntry* e = entry(index);
    if (!e) {
        log::error("no scene with build index " + std::to_string(index));
        return op;
    }
    // Waits for an earlier preparation to finish, since assigning over a thread that is still
    // joinable would terminate the process.
    joinWorker();
    async_ = PendingAsync{};
    async_.entry = e;
    async_.op = op;
    async_.progress = std::make_shared<std::atomic<float>>(0.0f);
    async_.prepared = std::make_shared<std::atomic<bool>>(false);
    async_.failure = std::make_shared<std::string>();
    // A loading thread starts at once, so its work overlaps the rest of this frame; a
    // preparation on the main thread waits for the next frame's step, as it always has.
    if (!syncPrepare_) step();
    return op;
}

void SceneLoader::step() {
    if (!async_.entry) return;
    if (!async_.started) {
        async_.started = true;
        if (!async_.entry->prepare) {
            async_.prepared->store(true);
        } else if (syncPrepare_) {
            try {
                async_.entry->prepare(*async_.progress);
            } catch (const std::exception& e) {
                *async_.failure = e.what();
            }
            async_.prepared->store(true);
        } else {
            // The thread gets its own copies, so it reads neither async_ nor the build list.
            auto prepare = async_.entry->prepare;
            auto progress = async_.progress;
            auto prepared = async_.prepared;
            auto failure = async_.failure;
            async_.worker = std::thread([prepare, progress, prepared, failure] {
                // A failure thrown here would end the process: hand it to the main thread.
                try {
                    prepare(*progress);
                } catch (const std::exception& e) {
                    *failure = e.what();
                } catch (...) {
                    *failure = "the scene's preparation failed";
                }
                // Stored last, after any failure text, so a reader that sees true can read the
                // text without a race.
                prepared->store(true);
            });
        }
    }
    // A reported 0.5 becomes 0.45, and a finished preparation gives 0.9 whatever it last reported;
    // complete() sets the final 1.
    float p = async_.prepared->load() ? 1.0f : std::clamp(async_.progress->load(), 0.0f, 1.0f);
    async_.op->progress_ = 0.9f * p;
}

}  // namespace lap
