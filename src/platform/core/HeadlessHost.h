#pragma once
// The headless host: no window, no sound card, a fixed frame time (1/60 s unless set),
// deterministic for the same inputs. Tests and scripted runs use it.
#include <cstdint>
#include <functional>

#include "platform/core/Engine.h"

namespace lap {

class HeadlessHost {
public:
    explicit HeadlessHost(Engine& engine, int framesPerSecond = 60);

    // Runs one frame; frame n ends at exactly n / fps seconds (no rounding drift).
    void frame();
    void runFrames(int64_t n);
    // Runs until `done` holds after a frame, the game quits, or `maxFrames` pass.
    // Returns true when `done` held.
    bool runUntil(const std::function<bool()>& done, int64_t maxFrames);
    // Runs for this many seconds of frames (unscaled).
    void runSeconds(double seconds);

    int64_t frames() const { return frames_; }
    Engine& engine() { return engine_; }
    // Called every frame after the after-update hooks (where a window would draw).
    std::function<void()> onDraw;

private:
    Engine& engine_;
    int fps_;
    int64_t frames_ = 0;
};

}  // namespace lap
