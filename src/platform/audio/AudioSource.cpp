#include "platform/audio/AudioSource.h"

#include <algorithm>

#include "platform/audio/AudioDevice.h"
#include "platform/core/Engine.h"

namespace lap {

AudioSource::AudioSource(const AudioSource& o)
    : Cloneable(o), clip(o.clip), loop(o.loop), playOnAwake(o.playOnAwake), volume_(o.volume_), pitch_(o.pitch_) {}

AudioSource::~AudioSource() = default;

void AudioSource::onCreate() {
    if (playOnAwake) play();
}

void AudioSource::play() {
    playing_ = clip != nullptr;
    position_ = 0;
    ++playCount_;
}

void AudioSource::stop() {
    playing_ = false;
    position_ = 0;
}

void AudioSource::update() {
    if (!playing_ || !clip) return;
    float p = pitch_ > 0 ? pitch_ : 0;
    position_ += time().unscaledDeltaTime() * p;
    float len = clip->lengthSeconds();
    if (len <= 0) {
        if (!loop) playing_ = false;
        return;
    }
    if (position_ >= len) {
        if (loop)
            position_ -= len * float(int(position_ / len));
        else
            playing_ = false;
    }
}

void AudioSource::onDestroy() {
    if (voice >= 0) {
        if (auto* dev = engine().service<AudioDevice>()) dev->destroyVoice(voice);
        voice = -1;
    }
}

void AudioSystem::endFrame(Engine& engine) {
    const float master = std::clamp(masterGain, 0.0f, 1.0f);
    engine.forEach<AudioSource>([&](AudioSource& s) {
        bool audible = s.isPlaying() && s.object().activeInHierarchy() && s.enabled();
        if (s.voice < 0) {
            if (!audible) return;
            s.voice = device_.createVoice();
            if (s.voice < 0) return;
        }
        // A clip swapped on a playing source starts the new clip, so the device never
        // keeps sounding a clip the game no longer holds.
        if (audible && (s.devicePlayCount != s.playCount() || s.deviceClip != s.clip)) {
            device_.play(s.voice, s.clip, s.loop);
            s.devicePlayCount = s.playCount();
            s.deviceClip = s.clip;
            s.deviceStopped = false;
        } else if (!audible && !s.deviceStopped) {
            device_.stop(s.voice);
            s.deviceStopped = true;
            s.devicePlayCount = 0;
            s.deviceClip = nullptr;
        }
        if (audible) {
            device_.setGain(s.voice, s.outputVolume() * master);
            device_.setPitch(s.voice, s.pitch() < 0 ? 0 : s.pitch());
        }
    });
    device_.flush();
}

}  // namespace lap
