#pragma once
// A scene's preparation that, when asked to, stops halfway until the test lets it go on.
// Shared with the engine's loader thread: hold it in a shared_ptr that the preparation
// captures, and let it go on before the test ends.
#include <atomic>
#include <thread>

namespace lap::test {

struct HalfwayPreparation {
    std::atomic<bool> stopHalfway{false};
    std::atomic<bool> goOn{false};
    mutable std::atomic<bool> finished{false};  // the preparation has returned
    void operator()(std::atomic<float>& progress) const {
        if (stopHalfway) {
            progress = 0.5f;  // the engine reports 0.45
            while (!goOn) std::this_thread::yield();
        }
        finished = true;
    }
};

}  // namespace lap::test
