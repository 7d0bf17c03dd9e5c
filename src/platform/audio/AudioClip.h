#pragma once
// A sound as mono 16-bit samples. The game's clips are synthesised, not recorded.
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace lap {

struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<int16_t> samples;
    // The length of a clip kept without its samples (a run with no sound output), or of
    // one whose samples are still being made.
    size_t silentFrames = 0;
    // Set on a clip whose samples are made on another thread after it is handed out: its
    // name, rate and length hold from the start, its samples only once waitForSamples()
    // has returned (what plays it calls that first).
    std::shared_future<void> making;

    size_t frames() const {
        return making.valid() || samples.empty() ? silentFrames : samples.size();
    }
    void waitForSamples() const {
        if (making.valid()) making.wait();
    }
    bool samplesReady() const {
        return !making.valid() ||
               making.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }
    float lengthSeconds() const {
        return sampleRate > 0 ? float(frames()) / float(sampleRate) : 0.0f;
    }
};
using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace lap
