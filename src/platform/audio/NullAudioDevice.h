#pragma once
// The device used where there is no sound output (no sound card, headless runs). It
// plays nothing but keeps what a real device would have been told, voice by voice, so
// tests can read back what the game asked for.
#include <vector>

#include "platform/audio/AudioDevice.h"

namespace lap {

class NullAudioDevice : public AudioDevice {
public:
    struct VoiceState {
        bool alive = false;
        bool playing = false;
        bool loop = false;
        AudioClipPtr clip;
        float gain = 1, pitch = 1;
        int plays = 0;  // how often the voice was (re)started
    };

    int createVoice() override;
    void destroyVoice(int voice) override;
    void play(int voice, const AudioClipPtr& clip, bool loop) override;
    void stop(int voice) override;
    void setGain(int voice, float gain) override;
    void setPitch(int voice, float pitch) override;
    void flush() override { ++flushes; }

    // Null for a voice that never existed or was destroyed.
    const VoiceState* voice(int id) const;
    int liveVoices() const;
    int flushes = 0;

private:
    VoiceState* at(int id);
    std::vector<VoiceState> voices_;
};

}  // namespace lap
