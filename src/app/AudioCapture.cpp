#include "app/AudioCapture.h"

#include <cstdio>

#include "platform/audio/OpenAlDevice.h"
#include "platform/core/Log.h"

namespace lap {

AudioCapture::AudioCapture(Engine& engine, OpenAlDevice& device, int sampleRate, int channels, std::string path)
    : engine_(engine), device_(device), rate_(sampleRate), channels_(channels), path_(std::move(path)) {
    engine_.addSystem(this);
}

AudioCapture::~AudioCapture() {
    engine_.removeSystem(this);
    finish();
}

void AudioCapture::endFrame(Engine& engine) {
    // The audio system pushed this frame's state; render the frame's share of sound.
    elapsedMicros_ += engine.time().unscaledDeltaTime() > 0 ? int64_t(engine.time().unscaledDeltaTime() * 1e6 + 0.5) : 0;
    int64_t due = elapsedMicros_ * rate_ / 1'000'000;
    int frames = int(due - renderedFrames_);
    if (frames <= 0) return;
    size_t at = samples_.size();
    samples_.resize(at + size_t(frames) * size_t(channels_));
    device_.render(samples_.data() + at, frames);
    renderedFrames_ = due;
}

bool AudioCapture::finish() {
    if (written_) return true;
    written_ = true;
    std::FILE* f = std::fopen(path_.c_str(), "wb");
    if (!f) {
        log::error("cannot write the sound recording to " + path_);
        return false;
    }
    auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    uint32_t bytes = uint32_t(samples_.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    u32(36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);
    u16(uint16_t(channels_));
    u32(uint32_t(rate_));
    u32(uint32_t(rate_ * channels_ * 2));
    u16(uint16_t(channels_ * 2));
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(bytes);
    std::fwrite(samples_.data(), 2, samples_.size(), f);
    bool ok = std::fclose(f) == 0;
    if (ok) log::info("sound recording: " + path_ + " (" + std::to_string(renderedFrames_ / rate_) + " s)");
    return ok;
}

}  // namespace lap
