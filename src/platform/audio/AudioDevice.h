#pragma once
// What a sound backend provides: voices that play a clip, once or looping, with a gain
// (already clamped to 0..1) and a pitch (1 = the clip's own speed, 0 = silent). The
// audio sources keep the state the game sees; the AudioSystem pushes it to the device
// once per frame. Without a device (no sound card, headless runs) nothing is pushed and
// the sources behave exactly the same.
#include "platform/audio/AudioClip.h"

namespace lap {

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual int createVoice() = 0;  // < 0 when no voice is available
    virtual void destroyVoice(int voice) = 0;
    virtual void play(int voice, const AudioClipPtr& clip, bool loop) = 0;  // from the start
    virtual void stop(int voice) = 0;
    virtual void setGain(int voice, float gain) = 0;
    virtual void setPitch(int voice, float pitch) = 0;
    // Called once per frame after all voices were updated.
    virtual void flush() {}
};

}  // namespace lap
