/*
 * Records the last settings given to each voice and makes no sound. A voice id is an index into
 * voices_; destroyed slots are handed out again before the list grows, and calls with a dead or
 * unknown id are ignored.
 */
#include "platform/audio/NullAudioDevice.h"

namespace lap {

int NullAudioDevice::createVoice() {
    for (size_t i = 0; i < voices_.size(); ++i)
        if (!voices_[i].alive) {
            voices_[i] = VoiceState{};
            voices_[i].alive = true;
            return int(i);
        }
    voices_.emplace_back();
    voices_.back().alive = true;
    return int(voices_.size() - 1);
}

NullAudioDevice::VoiceState* NullAudioDevice::at(int id) {
    if (id < 0 || id >= int(voices_.size()) || !voices_[size_t(id)].alive) return nullptr;
    return &voices_[size_t(id)];
}

// The pointer holds only until createVoice grows the list, which may move the entries.
const NullAudioDevice::VoiceState* NullAudioDevice::voice(int id) const {
    return const_cast<NullAudioDevice*>(this)->at(id);
}

void NullAudioDevice::destroyVoice(int id) {
    if (auto* v = at(id)) *v = VoiceState{};
}

void NullAudioDevice::play(int id, const AudioClipPtr& clip, bool loop) {
    if (auto* v = at(id)) {
        v->clip = clip;
        v->loop = loop;
        // Nothing here runs a clip to its end, so this stays true until stop or destroyVoice.
        v->playing = clip != nullptr;
        ++v->plays;
    }
}

void NullAudioDevice::stop(int id) {
    if (auto* v = at(id)) v->playing = false;
}

void NullAudioDevice::setGain(int id, float gain) {
    if (auto* v = at(id)) v->gain = gain;
}

void NullAudioDevice::setPitch(int id, float pitch) {
    if (auto* v = at(id)) v->pitch = pitch;
}

int NullAudioDevice::liveVoices() const {
    int n = 0;
    for (auto& v : voices_) n += v.alive ? 1 : 0;
    return n;
}

}  // namespace lap
