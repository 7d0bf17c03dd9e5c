/*
 * Turns each real frame length into scaled time and a count of fixed physics steps, with
 * beginFrame() called first and each due step then bracketed by beginFixedStep() and
 * endFixedStep().
 */
#include "platform/core/Time.h"

#include <algorithm>
#include <cmath>

namespace lap {

int64_t toMicros(double seconds) {
    return int64_t(std::llround(seconds * double(kMicrosPerSecond)));
}

FrameSteps physicsStepsFor(int64_t carry, int64_t scaledFrame, int64_t step) {
    int64_t total = carry + std::max<int64_t>(0, scaledFrame);
    FrameSteps r;
    // Carry 15,000 plus frame 16,667 is 31,667: one step of 20,000 runs and 11,667 is carried.
    r.steps = int(total / step);
    r.carryMicros = total - int64_t(r.steps) * step;
    return r;
}

int GameTime::beginFrame(int64_t frameMicros) {
    // Capped before scaling, so time scale 2 can still give ten steps.
    frameMicros = std::clamp<int64_t>(frameMicros, 0, kMaxFrameMicros);
    ++frameCount_;
    unscaledDeltaMicros_ = frameMicros;
    unscaledMicros_ += frameMicros;
    scaledDeltaMicros_ = timeScale_ == 1.0f
                             ? frameMicros
                             : toMicros(double(frameMicros) * timeScale_ / kMicrosPerSecond);
    scaledMicros_ += scaledDeltaMicros_;
    FrameSteps s = physicsStepsFor(carryMicros_, scaledDeltaMicros_);
    carryMicros_ = s.carryMicros;
    return s.steps;
}

void GameTime::beginFixedStep() {
    fixedMicros_ += kFixedStepMicros;
    ++physicsSteps_;
    inFixedStep_ = true;
}

void GameTime::endFixedStep() {
    inFixedStep_ = false;
}

}  // namespace lap
