#pragma once
// An audio source: a clip, volume, pitch and looping, played from the start on request.
// The state here is what the game reads back; a device, when there is one, mirrors it.
// Volume is kept as set and clamped to 0..1 only at output; playback time runs in real
// time (pausing the game does not pause sound; pitch 0 does).
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/core/Engine.h"

namespace lap {

class AudioSource : public Cloneable<AudioSource> {
public:
    AudioSource() = default;
    AudioSource(const AudioSource& o);
    ~AudioSource() override;

    AudioClipPtr clip;
    bool loop = false;
    bool playOnAwake = false;
    // What is heard fades in over this many seconds when the clip starts, and out when it
    // stops or another clip takes over (the two crossfade); 0 cuts at once. The state the
    // game reads back changes at once either way.
    float fadeSeconds = 0;
    // Music is heard at the mixer's music volume, everything else at its effects volume.
    bool music = false;

    float volume() const { return volume_; }
    void setVolume(float v) { volume_ = v; }
    float outputVolume() const { return volume_ < 0 ? 0 : volume_ > 1 ? 1 : volume_; }
    float pitch() const { return pitch_; }
    void setPitch(float p) { pitch_ = p; }

    // Starts the clip from its beginning (restarts it if it is playing).
    void play();
    void stop();
    bool isPlaying() const { return playing_; }
    float playbackSeconds() const { return position_; }
    // How many times play() was called (devices use it to notice restarts).
    uint64_t playCount() const { return playCount_; }

    void onCreate() override;
    void update() override;
    void onDestroy() override;

    // Device side.
    int voice = -1;
    uint64_t devicePlayCount = 0;
    AudioClipPtr deviceClip;  // the clip the voice was last started with
    bool deviceStopped = true;
    float deviceFade = 1;  // 0..1 through a fade
    float deviceGain = 0;  // the gain last sent, before the fade
    int fadingVoice = -1;  // the voice of the clip fading out under a new one
    float fadingFade = 0;
    float fadingGain = 0;

private:
    float volume_ = 1;
    float pitch_ = 1;
    bool playing_ = false;
    float position_ = 0;
    uint64_t playCount_ = 0;
};

// Pushes every source's state to the device once per frame.
class AudioSystem : public EngineSystem {
public:
    explicit AudioSystem(AudioDevice& device) : device_(device) {}
    void endFrame(Engine& engine) override;
    // A master gain on top of every source (for example to mute a test run).
    float masterGain = 1.0f;
    // The player's volumes (0..1): one for music sources, one for the rest.
    float musicGain = 1.0f;
    float effectsGain = 1.0f;

private:
    AudioDevice& device_;
};

}  // namespace lap
