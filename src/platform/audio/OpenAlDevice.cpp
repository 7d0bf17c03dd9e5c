/*
 * Plays clips through an OpenAL context of its own. open and openLoopback obtain the device and
 * hand it to init, which creates the context; after that a voice id is an index into voices_,
 * whose living entries each own an AL source. play has bufferFor upload a clip once and then
 * points the source at that buffer. The current context is shared by the whole process, so methods
 * make this one current before their AL calls, which lets several devices exist side by side.
 */
#include "platform/audio/OpenAlDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

namespace lap {

namespace {

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

}  // namespace

std::unique_ptr<OpenAlDevice> OpenAlDevice::open(std::string* error) {
    ALCdevice* dev = alcOpenDevice(nullptr);
    if (!dev) {
        setError(error, "no sound output device");
        return nullptr;
    }
    std::unique_ptr<OpenAlDevice> d(new OpenAlDevice());
    if (!d->init(dev, false, 0, 0, error)) return nullptr;
    return d;
}

std::unique_ptr<OpenAlDevice> OpenAlDevice::openLoopback(int sampleRate, int channels,
                                                         std::string* error) {
    // No device exists yet, so the extension and the functions that open one are looked up with a
    // null device.
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        setError(error, "OpenAL has no loopback device");
        return nullptr;
    }
    auto openFn = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supportedFn = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    if (!openFn || !supportedFn) {
        setError(error, "OpenAL loopback functions missing");
        return nullptr;
    }
    ALCdevice* dev = openFn(nullptr);
    if (!dev) {
        setError(error, "cannot open an OpenAL loopback device");
        return nullptr;
    }
    ALCenum layout = channels == 1 ? ALC_MONO_SOFT : ALC_STEREO_SOFT;
    if (!supportedFn(dev, sampleRate, layout, ALC_SHORT_SOFT)) {
        // No OpenAlDevice owns dev at this point, so it has to be closed by hand; after init has
        // taken it, the destructor does that.
        alcCloseDevice(dev);
        setError(error, "loopback format not supported");
        return nullptr;
    }
    std::unique_ptr<OpenAlDevice> d(new OpenAlDevice());
    // Anything but 1 counts as stereo, matching the layout chosen above: a request for 6 channels
    // gives 2.
    if (!d->init(dev, true, sampleRate, channels == 1 ? 1 : 2, error)) return nullptr;
    d->renderFn_ = reinterpret_cast<void*>(alcGetProcAddress(dev, "alcRenderSamplesSOFT"));
    return d;
}

bool OpenAlDevice::init(ALCdevice* device, bool loopback, int sampleRate, int channels,
                        std::string* error) {
    // Stored before anything can fail, so the destructor closes the device on every path out of
    // here.
    device_ = device;
    loopback_ = loopback;
    std::vector<ALCint> attrs;
    if (loopback) {
        attrs = {ALC_FORMAT_CHANNELS_SOFT,
                 channels == 1 ? ALC_MONO_SOFT : ALC_STEREO_SOFT,
                 ALC_FORMAT_TYPE_SOFT,
                 ALC_SHORT_SOFT,
                 ALC_FREQUENCY,
                 sampleRate};
    }
    // The list is pairs of name and value ended by 0. For a real output it holds only that 0,
    // which leaves the format to OpenAL.
    attrs.push_back(0);
    context_ = alcCreateContext(device_, attrs.data());
    if (!context_ || !alcMakeContextCurrent(context_)) {
        setError(error, "cannot create an OpenAL context");
        if (context_) alcDestroyContext(context_);
        // Null tells the destructor that there are no AL objects to release.
        context_ = nullptr;
        return false;  // the destructor closes the device
    }
    // Every sound of the game is heard as recorded: no distance attenuation.
    alDistanceModel(AL_NONE);
    ALCint freq = sampleRate;
    // The device may run at another rate than asked for; what it reports is what sampleRate()
    // returns.
    alcGetIntegerv(device_, ALC_FREQUENCY, 1, &freq);
    sampleRate_ = freq;
    channels_ = loopback ? channels : 2;
    const ALCchar* n = alcGetString(device_, ALC_DEVICE_SPECIFIER);
    name_ = n ? n : "";
    return true;
}

OpenAlDevice::~OpenAlDevice() {
    if (context_) {
        makeCurrent();
        // Sources go before buffers, because OpenAL refuses to delete a buffer that is still
        // attached to a source.
        for (auto& v : voices_)
            if (v.alive) {
                alSourceStop(v.source);
                alDeleteSources(1, &v.source);
            }
        for (auto& [key, b] : buffers_) alDeleteBuffers(1, &b.id);
        // A context must not be current when it is destroyed.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
    }
    // Closing is what makes the wave writer write its final sizes.
    if (device_) alcCloseDevice(device_);
}

void OpenAlDevice::makeCurrent() const {
    if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
}

bool OpenAlDevice::valid(int voice) const {
    return voice >= 0 && voice < int(voices_.size()) && voices_[size_t(voice)].alive;
}

int OpenAlDevice::createVoice() {
    makeCurrent();
    // Clears an error left by earlier calls, so the check below speaks for alGenSources alone.
    alGetError();
    ALuint src = 0;
    alGenSources(1, &src);
    if (alGetError() != AL_NO_ERROR) return -1;  // out of sources: that sound stays silent
    alSourcei(src, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(src, AL_POSITION, 0, 0, 0);
    alSourcef(src, AL_ROLLOFF_FACTOR, 0);
    int id;
    // A freed id is used again first: with voices 0, 1 and 2, destroying 1 makes the next voice 1.
    if (!freeVoices_.empty()) {
        id = freeVoices_.back();
        freeVoices_.pop_back();
    } else {
        id = int(voices_.size());
        voices_.emplace_back();
    }
    // A new AL source has gain and pitch 1, so the remembered values hold from the start and
    // setting 1 can be skipped.
    voices_[size_t(id)] = Voice{src, true, 1, 1};
    return id;
}

void OpenAlDevice::destroyVoice(int voice) {
    if (!valid(voice)) return;
    makeCurrent();
    Voice& v = voices_[size_t(voice)];
    alSourceStop(v.source);
    alDeleteSources(1, &v.source);
    v = Voice{};
    freeVoices_.push_back(voice);
}

// Needs a clip whose samples are finished and not empty, which play checks first. OpenAL copies
// the samples during the upload. A failed upload returns 0 and is not remembered, so the next play
// of that clip tries again.
unsigned OpenAlDevice::bufferFor(const AudioClipPtr& clip) {
    auto it = buffers_.find(clip.get());
    if (it != buffers_.end()) return it->second.id;
    alGetError();
    ALuint id = 0;
    alGenBuffers(1, &id);
    alBufferData(id, AL_FORMAT_MONO16, clip->samples.data(),
                 ALsizei(clip->samples.size() * sizeof(int16_t)), clip->sampleRate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &id);
        return 0;
    }
    buffers_[clip.get()] = Buffer{clip, id};
    return id;
}

void OpenAlDevice::play(int voice, const AudioClipPtr& clip, bool loop) {
    if (!valid(voice)) return;
    makeCurrent();
    ALuint src = voices_[size_t(voice)].source;
    // OpenAL accepts another buffer only on a source that is not playing, so the stop comes before
    // any change of AL_BUFFER.
    alSourceStop(src);
    // A clip still being made is waited for: it then starts whole, from its start.
    if (clip) clip->waitForSamples();
    if (!clip || clip->samples.empty() || clip->sampleRate <= 0) {
        // Buffer 0 detaches the previous clip, leaving the voice with nothing to play.
        alSourcei(src, AL_BUFFER, 0);
        return;
    }
    ALuint buf = bufferFor(clip);
    if (!buf) return;
    alSourcei(src, AL_BUFFER, ALint(buf));
    alSourcei(src, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcePlay(src);
}

void OpenAlDevice::stop(int voice) {
    if (!valid(voice)) return;
    makeCurrent();
    alSourceStop(voices_[size_t(voice)].source);
}

void OpenAlDevice::setGain(int voice, float gain) {
    if (!valid(voice)) return;
    Voice& v = voices_[size_t(voice)];
    // The AudioSystem sends the gain of an audible source every frame; comparing first spares the
    // AL call when nothing changed.
    if (v.gain == gain) return;
    v.gain = gain;
    applyGain(v);
}

void OpenAlDevice::setPitch(int voice, float pitch) {
    if (!valid(voice)) return;
    Voice& v = voices_[size_t(voice)];
    if (v.pitch == pitch) return;
    bool wasHeld = v.pitch <= 0;
    v.pitch = pitch;
    makeCurrent();
    // OpenAL Soft takes pitch 0 but still steps the voice by its smallest increment and
    // keeps sounding the sample it stands on; a held voice is therefore also muted.
    alSourcef(v.source, AL_PITCH, pitch > 0 ? pitch : 0.0f);
    // The gain is sent again only when the voice becomes held or is let go: 1 to 0 mutes it, 0 to
    // 1 restores the remembered gain, 1 to 1.2 changes the pitch alone.
    if (wasHeld != (pitch <= 0)) applyGain(v);
}

void OpenAlDevice::applyGain(const Voice& v) {
    makeCurrent();
    float g = v.gain < 0 ? 0 : v.gain;
    alSourcef(v.source, AL_GAIN, v.pitch <= 0 ? 0.0f : g);
}

bool OpenAlDevice::voicePlaying(int voice) const {
    if (!valid(voice)) return false;
    makeCurrent();
    // The preset answers "not playing" if the query fails to write a state.
    ALint state = AL_STOPPED;
    alGetSourcei(voices_[size_t(voice)].source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

int OpenAlDevice::liveVoices() const {
    int n = 0;
    for (auto& v : voices_) n += v.alive ? 1 : 0;
    return n;
}

// The buffer must hold frames times channels() samples, so 512 stereo frames need 1024. When the
// call cannot render, out is left untouched.
void OpenAlDevice::render(int16_t* out, int frames) {
    if (!loopback_ || !renderFn_ || frames <= 0) return;
    makeCurrent();
    reinterpret_cast<LPALCRENDERSAMPLESSOFT>(renderFn_)(device_, out, frames);
}

}  // namespace lap
