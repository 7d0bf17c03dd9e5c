#pragma once
// The OpenAL Soft backend: one AL source per voice, one AL buffer per clip (uploaded on
// first play and kept while the device lives). Every source is unpanned: relative to the
// listener, at the origin, with distance attenuation off, so a game volume of 1 plays the
// clip at its own level. Two ways to open it: the system's output (which does not exist
// on a machine without a sound card, then open() returns null) or a loopback device that
// renders on request, faster than real time, for tests and offline tools.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioDevice.h"

struct ALCdevice_struct;
struct ALCcontext_struct;

namespace lap {

class OpenAlDevice : public AudioDevice {
public:
    // The default output (the sound card, or whatever ALSOFT_CONF selects). Null when
    // there is none; `error` then says why.
    static std::unique_ptr<OpenAlDevice> open(std::string* error = nullptr);
    // A loopback device mixing `channels` (1 or 2) int16 channels at `sampleRate`.
    static std::unique_ptr<OpenAlDevice> openLoopback(int sampleRate, int channels = 1,
                                                      std::string* error = nullptr);
    ~OpenAlDevice() override;
    OpenAlDevice(const OpenAlDevice&) = delete;
    OpenAlDevice& operator=(const OpenAlDevice&) = delete;

    int createVoice() override;
    void destroyVoice(int voice) override;
    void play(int voice, const AudioClipPtr& clip, bool loop) override;
    void stop(int voice) override;
    void setGain(int voice, float gain) override;
    void setPitch(int voice, float pitch) override;

    // Loopback only: mixes the next `frames` frames (interleaved when stereo).
    void render(int16_t* out, int frames);

    bool isLoopback() const { return loopback_; }
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    const std::string& name() const { return name_; }
    int liveVoices() const;
    size_t uploadedClips() const { return buffers_.size(); }
    // True while the AL source of `voice` is playing (false for a stopped or finished one).
    bool voicePlaying(int voice) const;

private:
    OpenAlDevice() = default;
    bool init(ALCdevice_struct* device, bool loopback, int sampleRate, int channels,
              std::string* error);
    void makeCurrent() const;
    unsigned bufferFor(const AudioClipPtr& clip);
    bool valid(int voice) const;

    struct Voice {
        unsigned source = 0;
        bool alive = false;
        float gain = 1, pitch = 1;  // as the game set them (AL defaults until then)
    };
    void applyGain(const Voice& v);
    struct Buffer {
        AudioClipPtr clip;  // held so the clip (and its address, the key) stays unique
        unsigned id = 0;
    };
    ALCdevice_struct* device_ = nullptr;
    ALCcontext_struct* context_ = nullptr;
    bool loopback_ = false;
    int sampleRate_ = 0, channels_ = 0;
    std::string name_;
    std::vector<Voice> voices_;
    std::vector<int> freeVoices_;
    std::unordered_map<const AudioClip*, Buffer> buffers_;
    void* renderFn_ = nullptr;  // alcRenderSamplesSOFT, loopback only
};

}  // namespace lap
