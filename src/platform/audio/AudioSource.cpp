/*
 * Keeps the playback state the game sees and mirrors it onto device voices. play, stop and update
 * change only that state; endFrame later compares it with the device-side fields of the source and
 * sends the calls that close the gap. A source uses one voice for its current clip and, during a
 * crossfade, a second one for the clip going out.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>

#include "platform/audio/AudioDevice.h"
#include "platform/core/Engine.h"

namespace lap {

// Playback state and device-side fields are not copied, so a clone starts stopped and without a
// voice. Copying the id would let two sources drive and destroy the same voice.
AudioSource::AudioSource(const AudioSource& o)
    : Cloneable(o),
      clip(o.clip),
      loop(o.loop),
      playOnAwake(o.playOnAwake),
      fadeSeconds(o.fadeSeconds),
      volume_(o.volume_),
      pitch_(o.pitch_) {}

AudioSource::~AudioSource() = default;

void AudioSource::onCreate() {
    if (playOnAwake) play();
}

void AudioSource::play() {
    playing_ = clip != nullptr;
    position_ = 0;
    // The count is how endFrame notices a restart of a source that was already playing.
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
    // A clip without length cannot wrap, and dividing by it must be avoided: a one-shot ends at
    // once, a looping source stays playing.
    if (len <= 0) {
        if (!loop) playing_ = false;
        return;
    }
    // Whole rounds are dropped at once, so a long frame may pass several: at 5 s in a 2 s loop,
    // int(2.5) = 2 rounds leave 1 s.
    if (position_ >= len) {
        if (loop)
            position_ -= len * float(int(position_ / len));
        else
            playing_ = false;
    }
}

void AudioSource::onDestroy() {
    auto* dev = engine().service<AudioDevice>();
    for (int* v : {&voice, &fadingVoice})
        if (*v >= 0) {
            if (dev) dev->destroyVoice(*v);
            *v = -1;
        }
}

void AudioSystem::endFrame(Engine& engine) {
    const float master = std::clamp(masterGain, 0.0f, 1.0f);
    const float dt = engine.time().unscaledDeltaTime();
    engine.forEach<AudioSource>([&](AudioSource& s) {
        // The share of a fade done in this frame: 0.02 s of a 0.5 s fade is 0.04, so 25 frames
        // make a full fade. Without a fade, 1 completes it at once.
        const float step = s.fadeSeconds > 0 ? dt / s.fadeSeconds : 1.0f;
        if (s.fadingVoice >= 0) {
            s.fadingFade -= step;
            if (s.fadingFade > 0) {
                device_.setGain(s.fadingVoice, s.fadingGain * s.fadingFade);
            } else {
                device_.stop(s.fadingVoice);
                device_.destroyVoice(s.fadingVoice);
                s.fadingVoice = -1;
            }
        }
        bool audible = s.isPlaying() && s.object().activeInHierarchy() && s.enabled();
        if (s.voice < 0) {
            if (!audible) return;
            s.voice = device_.createVoice();
            // The voice stays negative, so the next frame tries again.
            if (s.voice < 0) return;
        }
        // A clip swapped on a playing source starts the new clip, so the device never
        // keeps sounding a clip the game no longer holds.
        if (audible && (s.devicePlayCount != s.playCount() || s.deviceClip != s.clip)) {
            if (s.fadeSeconds > 0 && !s.deviceStopped && s.deviceFade > 0) {
                // What was playing fades out on a voice of its own under the new clip.
                if (s.fadingVoice >= 0) {
                    // A clip still fading from an earlier change is cut, which keeps a source to
                    // two voices.
                    device_.stop(s.fadingVoice);
                    device_.destroyVoice(s.fadingVoice);
                }
                int fresh = device_.createVoice();
                if (fresh >= 0) {
                    s.fadingVoice = s.voice;
                    // The old clip fades from the level it had reached: one only half faded in
                    // starts at 0.5 and is gone in half the time.
                    s.fadingFade = s.deviceFade;
                    s.fadingGain = s.deviceGain;
                    s.voice = fresh;
                } else {
                    // With no second voice to be had, the new clip takes over the current one
                    // without a crossfade.
                    s.fadingVoice = -1;
                }
            }
            device_.play(s.voice, s.clip, s.loop);
            s.devicePlayCount = s.playCount();
            s.deviceClip = s.clip;
            s.deviceStopped = false;
            s.deviceFade = s.fadeSeconds > 0 ? 0.0f : 1.0f;
        } else if (!audible && !s.deviceStopped) {
            // The play count is left alone during the fade, so a source re-enabled before its end
            // climbs back from this level without restarting.
            if (s.fadeSeconds > 0 && s.deviceFade > step) {
                s.deviceFade -= step;
                device_.setGain(s.voice, s.deviceGain * s.deviceFade);
                return;
            }
            device_.stop(s.voice);
            s.deviceStopped = true;
            // A source that plays has a count of at least 1, so 0 makes it start afresh when it is
            // next audible.
            s.devicePlayCount = 0;
            s.deviceClip = nullptr;
        }
        if (audible) {
            s.deviceFade = std::min(1.0f, s.deviceFade + step);
            const float bus = std::clamp(s.music ? musicGain : effectsGain, 0.0f, 1.0f);
            s.deviceGain = s.outputVolume() * master * bus;
            device_.setGain(s.voice, s.deviceGain * s.deviceFade);
            device_.setPitch(s.voice, s.pitch() < 0 ? 0 : s.pitch());
        }
    });
    device_.flush();
}

}  // namespace lap
