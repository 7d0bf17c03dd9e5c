/*
 * Paces shader warm-up: callers compare their own counter with the number of requests, then work
 * through queued steps within a time budget per frame.
 */
#include "platform/render/gl/ShaderWarmUp.h"

#include <string>

#include "platform/core/Log.h"

namespace lap::gl {

void ShaderWarmUp::request(bool unhurried) {
    // The latest request sets the pace: a hurried one finishes what an unhurried one left.
    unhurried_ = unhurried;
    ++requests_;
}

bool ShaderWarmUp::takeRequest(int& seen) const {
    // Returns before touching seen, so a request made ahead of the first frame stays pending;
    // several requests between two calls count as one.
    if (framesShown_ < 1 || seen == requests_) return false;
    seen = requests_;
    return true;
}

void WarmUpSteps::run(std::chrono::milliseconds budget) {
    const auto start = std::chrono::steady_clock::now();
    while (next_ < steps_.size()) {
        steps_[next_++]();
        // Checked after the step, so one always runs; a 40 ms step simply overruns a 25 ms budget.
        if (budget.count() > 0 && std::chrono::steady_clock::now() - start >= budget) break;
    }
    spent_ += std::chrono::steady_clock::now() - start;
    ++frames_;
    if (!empty()) return;
    log::debug(
        std::string(what_) + ": shaders warmed up in " +
        std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(spent_).count()) +
        " ms over " + std::to_string(frames_) + " frames");
    clear();
}

void WarmUpSteps::clear() {
    steps_.clear();
    next_ = 0;
    spent_ = {};
    frames_ = 0;
}

}  // namespace lap::gl
