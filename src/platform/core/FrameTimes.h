#pragma once
// A run's frame times summed up the way the windowed report gives them: the median, the
// 99th percentile by nearest rank (the smallest time at least 99% of frames stay within)
// and the slowest frame, in milliseconds.
#include <vector>

namespace lap {

struct FrameTimeSummary {
    int count = 0;
    double medianMs = 0, p99Ms = 0, maxMs = 0;
};

FrameTimeSummary summariseFrameTimes(std::vector<double> ms);

// Milliseconds since the program started (taken as it initialises, after the libraries
// are loaded).
double msSinceProgramStart();

}  // namespace lap
