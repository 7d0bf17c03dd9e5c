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
    float lengthSeconds() const { return sampleRate > 0 ? float(samples.size()) / float(sampleRate) : 0.0f; }
};
using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace lap
