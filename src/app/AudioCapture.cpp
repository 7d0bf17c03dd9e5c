/*
 * Adds up the frames' unscaled durations, renders the sound that has fallen due after each engine
 * frame, and keeps it in memory until finish() writes the WAV file.
 */
#include "app/AudioCapture.h"

#include "platform/audio/OpenAlDevice.h"
#include "platform/audio/WavFile.h"
#include "platform/core/Log.h"

namespace lap {

AudioCapture::AudioCapture(Engine& engine, OpenAlDevice& device, int sampleRate, int channels,
                           std::string path)
    : engine_(engine),
      device_(device),
      rate_(sampleRate),
      channels_(channels),
      path_(std::move(path)) {
    engine_.addSystem(this);
}

AudioCapture::~AudioCapture() {
    engine_.removeSystem(this);
    finish();
}

void AudioCapture::endFrame(Engine& engine) {
    // The audio system pushed this frame's state; render the frame's share of sound.
    elapsedMicros_ += engine.time().unscaledDeltaTime() > 0
                          ? int64_t(engine.time().unscaledDeltaTime() * 1e6 + 0.5)
                          : 0;
    // Counted from the running total, so a fraction dropped in one frame is made up later: at
    // 22050 Hz, 16667 us gives 367 samples per channel and 33334 us gives 735, so the second frame
    // renders 368.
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
    // Set before the samples are given up: the destructor calls finish() again, and a second write
    // would replace the recording.
    written_ = true;
    if (!writeWav(path_, {rate_, channels_, std::move(samples_)})) {
        log::error("cannot write the sound recording to " + path_);
        return false;
    }
    log::info("sound recording: " + path_ + " (" + std::to_string(renderedFrames_ / rate_) + " s)");
    return true;
}

}  // namespace lap
