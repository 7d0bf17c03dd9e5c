#pragma once
// Warming up the driver's shader variants before they are needed.
//
// A software driver builds machine code for a program the first time it meets each new
// combination of fixed-function state (blending, depth, framebuffer formats, the formats
// and filters of the textures it samples): 30-150 ms a time on two cores, in the middle of
// whichever frame first draws that way. So while a screen that does not move is up (the
// start screen, the loading screen, the race's opening card), the renderers draw every
// program and state they will use once with an empty scissor box: the driver builds the
// code, and no pixel changes.
//
// The window host installs the ShaderWarmUp service; screens ask for a warm-up through it
// and the scene and interface renderers do the drawing in their own passes (UnseenDraws.h
// holds what they draw with).
#include <chrono>
#include <functional>
#include <vector>

namespace lap::gl {

class ShaderWarmUp {
public:
    // Asks the renderers to warm up from the next frame on. Unhurried, the work is spread
    // over the frames (a few tens of milliseconds each); otherwise what is left is done at
    // once. The latest request sets the pace.
    void request(bool unhurried);
    // The window host tells of each frame shown; nothing is warmed in the first, so the
    // game's first frame comes as soon as it can.
    void frameShown() { ++framesShown_; }

    // Renderer side: true when a request came since the last call with this `seen`.
    bool takeRequest(int& seen) const;
    // The time a renderer may spend this frame (zero: no limit).
    std::chrono::milliseconds budget() const { return unhurried_ ? kSlice : kNoLimit; }

    static constexpr std::chrono::milliseconds kSlice{25}, kNoLimit{0};

private:
    int requests_ = 0;
    bool unhurried_ = true;
    long framesShown_ = 0;
};

// Steps of warm-up work run a few at a time, in order; the log says what they cost.
class WarmUpSteps {
public:
    explicit WarmUpSteps(const char* what) : what_(what) {}
    void add(std::function<void()> step) { steps_.push_back(std::move(step)); }
    bool empty() const { return next_ >= steps_.size(); }
    // Runs steps until the budget is spent (at least one; all with no limit).
    void run(std::chrono::milliseconds budget);
    void clear();

private:
    const char* what_;
    std::vector<std::function<void()>> steps_;
    size_t next_ = 0;
    std::chrono::steady_clock::duration spent_{};
    int frames_ = 0;
};

}  // namespace lap::gl
