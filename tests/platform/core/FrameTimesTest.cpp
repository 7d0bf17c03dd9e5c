#include <gtest/gtest.h>

#include "platform/core/FrameTimes.h"

using namespace lap;

TEST(FrameTimes, MedianNearestRankPercentileAndSlowestFrame) {
    struct Case {
        std::vector<double> ms;
        double median, p99, max;
    };
    std::vector<double> hundred;
    for (int i = 100; i >= 1; --i) hundred.push_back(i);  // unsorted on purpose
    std::vector<double> twoHundred = hundred;
    for (int i = 101; i <= 200; ++i) twoHundred.push_back(i);
    const Case cases[] = {
        {{}, 0, 0, 0},
        {{7}, 7, 7, 7},
        {{3, 1}, 2, 3, 3},  // even count: the middle two averaged; p99 of 2 is the larger
        {{5, 1, 9}, 5, 9, 9},
        {hundred, 50.5, 99, 100},  // rank ceil(99) = 99: the single worst frame is not the p99
        {twoHundred, 100.5, 198, 200},
    };
    for (const Case& c : cases) {
        FrameTimeSummary s = summariseFrameTimes(c.ms);
        EXPECT_EQ(s.count, int(c.ms.size()));
        EXPECT_DOUBLE_EQ(s.medianMs, c.median) << c.ms.size();
        EXPECT_DOUBLE_EQ(s.p99Ms, c.p99) << c.ms.size();
        EXPECT_DOUBLE_EQ(s.maxMs, c.max) << c.ms.size();
    }
}
