#pragma once
// Game time. Kept in integer microseconds inside the engine (float sums drift) and read
// by the game as float seconds. Scaled time stops at time scale 0; unscaled time does not.
#include <cstdint>

namespace lap {

constexpr int64_t kMicrosPerSecond = 1'000'000;
constexpr int64_t kFixedStepMicros = 20'000;  // 0.02 s physics step
// A frame longer than this counts as this long, so one stall cannot make physics spiral:
// a 2 s hitch runs five physics steps, not a hundred.
constexpr int64_t kMaxFrameMicros = 100'000;

inline float toSeconds(int64_t us) {
    return float(double(us) / double(kMicrosPerSecond));
}
int64_t toMicros(double seconds);

// The frame clock as a pure function: given the carried remainder and the scaled time
// that passed this frame, how many physics steps run and what carries to the next frame.
struct FrameSteps {
    int steps = 0;
    int64_t carryMicros = 0;
};
FrameSteps physicsStepsFor(int64_t carryMicros, int64_t scaledFrameMicros,
                           int64_t stepMicros = kFixedStepMicros);

class GameTime {
public:
    // Game-facing readings. During a physics step, time() is the physics clock and
    // deltaTime() the fixed step, as the game expects.
    float time() const { return toSeconds(inFixedStep_ ? fixedMicros_ : scaledMicros_); }
    float deltaTime() const {
        return toSeconds(inFixedStep_ ? kFixedStepMicros : scaledDeltaMicros_);
    }
    float fixedDeltaTime() const { return toSeconds(kFixedStepMicros); }
    float unscaledTime() const { return toSeconds(unscaledMicros_); }
    float unscaledDeltaTime() const { return toSeconds(unscaledDeltaMicros_); }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    int64_t frameCount() const { return frameCount_; }
    bool inFixedStep() const { return inFixedStep_; }

    int64_t scaledMicros() const { return scaledMicros_; }
    int64_t unscaledMicros() const { return unscaledMicros_; }
    int64_t fixedMicros() const { return fixedMicros_; }
    int64_t physicsSteps() const { return physicsSteps_; }

    // Engine side: advance by one frame of `unscaledMicros`; returns the physics steps due.
    int beginFrame(int64_t unscaledFrameMicros);
    void beginFixedStep();
    void endFixedStep();

private:
    float timeScale_ = 1.0f;
    int64_t frameCount_ = 0;
    int64_t unscaledMicros_ = 0, unscaledDeltaMicros_ = 0;
    int64_t scaledMicros_ = 0, scaledDeltaMicros_ = 0;
    int64_t fixedMicros_ = 0, carryMicros_ = 0, physicsSteps_ = 0;
    bool inFixedStep_ = false;
};

}  // namespace lap
