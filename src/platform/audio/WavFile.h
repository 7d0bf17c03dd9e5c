#pragma once
// 16-bit PCM WAV files: written by the offline sound tools, read back by tests (also the
// files OpenAL Soft's wave writer produces).
#include <cstdint>
#include <string>
#include <vector>

namespace lap {

struct WavData {
    int sampleRate = 0;
    int channels = 0;
    std::vector<int16_t> samples;  // interleaved
};

bool writeWav(const std::string& path, const WavData& wav);
// False (with `error`) for anything but 16-bit PCM or WAVE_FORMAT_EXTENSIBLE holding it.
bool readWav(const std::string& path, WavData& wav, std::string& error);

}  // namespace lap
