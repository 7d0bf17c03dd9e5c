#pragma once
// Records what the game plays in a headless run: the sound is rendered offline through
// a loopback device, exactly as much as each frame lasts, and written to a WAV file at
// the end. A headless race that takes a second of wall time still gives a true-length
// recording of all its minutes.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace lap {

class OpenAlDevice;

class AudioCapture : public EngineSystem {
public:
    AudioCapture(Engine& engine, OpenAlDevice& device, int sampleRate, int channels,
                 std::string path);
    ~AudioCapture() override;
    void endFrame(Engine& engine) override;
    // Writes the WAV file (also done by the destructor). False when it cannot be written.
    bool finish();

private:
    Engine& engine_;
    OpenAlDevice& device_;
    int rate_, channels_;
    std::string path_;
    std::vector<int16_t> samples_;
    int64_t renderedFrames_ = 0;
    int64_t elapsedMicros_ = 0;
    bool written_ = false;
};

}  // namespace lap
