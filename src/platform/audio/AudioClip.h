#pragma once
// A sound as mono 16-bit samples. The game's clips are synthesised, not recorded.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lap {

struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<int16_t> samples;
    // The length of a clip kept without its samples (a run with no sound output).
    size_t silentFrames = 0;
    size_t frames() const { return samples.empty() ? silentFrames : samples.size(); }
    float lengthSeconds() const {
        return sampleRate > 0 ? float(frames()) / float(sampleRate) : 0.0f;
    }
};
using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace lap
