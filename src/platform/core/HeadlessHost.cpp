/*
 * Drives the engine at a fixed frame rate instead of a real clock, with scenes prepared on the
 * main thread so that results don't hang on thread timing.
 */
#include "platform/core/HeadlessHost.h"

namespace lap {

HeadlessHost::HeadlessHost(Engine& engine, int framesPerSecond)
    : engine_(engine), fps_(framesPerSecond) {
    engine_.setSynchronousPreparation(true);
}

void HeadlessHost::frame() {
    // At 60 fps the truncated end times 16666, 33333 and 50000 give steps of 16666, 16667 and
    // 16667 µs.
    int64_t before = frames_ * kMicrosPerSecond / fps_;
    ++frames_;
    int64_t after = frames_ * kMicrosPerSecond / fps_;
    engine_.frame(after - before, onDraw);
}

void HeadlessHost::runFrames(int64_t n) {
    for (int64_t i = 0; i < n && !engine_.quitRequested(); ++i) frame();
}

bool HeadlessHost::runUntil(const std::function<bool()>& done, int64_t maxFrames) {
    for (int64_t i = 0; i < maxFrames; ++i) {
        if (engine_.quitRequested()) return done();
        frame();
        if (done()) return true;
    }
    return false;
}

void HeadlessHost::runSeconds(double seconds) {
    runFrames(int64_t(seconds * fps_ + 0.5));
}

}  // namespace lap
