/*
 * Boils a run's frame durations down to a median, a 99th percentile and a maximum, and measures
 * elapsed time against a steady clock read during static initialisation.
 */
#include "platform/core/FrameTimes.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace lap {

namespace {
const std::chrono::steady_clock::time_point programStart = std::chrono::steady_clock::now();
}

double msSinceProgramStart() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                     programStart)
        .count();
}

FrameTimeSummary summariseFrameTimes(std::vector<double> ms) {
    FrameTimeSummary s;
    s.count = int(ms.size());
    if (ms.empty()) return s;
    std::sort(ms.begin(), ms.end());
    size_t n = ms.size();
    s.medianMs = n % 2 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2;
    // Nearest rank: the ceil(0.99 n)-th smallest, counting from 1.
    size_t rank = size_t(std::ceil(0.99 * double(n)));
    // With 150 times the rank is ceil(148.5) = 149, so index 148 is taken.
    s.p99Ms = ms[std::clamp<size_t>(rank, 1, n) - 1];
    s.maxMs = ms.back();
    return s;
}

}  // namespace lap
