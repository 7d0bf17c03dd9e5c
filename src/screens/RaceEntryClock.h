#pragma once
// How long the way from the main menu's START RACE to the race took, as a player sees it:
// the menu stamps the press, and the window tells the clock after each frame it showed.
// It lives as an engine service while a window runs (headless frames are not real time).
#include <chrono>
#include <string_view>

namespace lap {

class RaceEntryClock {
public:
    using Clock = std::chrono::steady_clock;

    void pressed(Clock::time_point at = Clock::now());
    // After a frame of `scene` was shown, with the race's opening cover up or not. True once
    // a way is over: the first race frame without its cover after a press.
    bool shown(std::string_view scene, bool covered, Clock::time_point at = Clock::now());
    // The last way, in milliseconds: to the race scene's first frame, and to its first
    // frame without the cover (the race itself). -1 until a way is over.
    double firstFrameMs() const { return firstFrameMs_; }
    double uncoveredMs() const { return uncoveredMs_; }

private:
    Clock::time_point pressedAt_{};
    bool waiting_ = false;
    bool raceSeen_ = false;
    double firstFrameMs_ = -1;
    double uncoveredMs_ = -1;
};

}  // namespace lap
