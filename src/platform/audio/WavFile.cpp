/*
 * Turns 16-bit sample data into a WAV file and back. Header fields go through little-endian
 * helpers that build each number byte by byte, so the host's own byte order doesn't matter for
 * them. Writing emits a fixed 44-byte header and then the samples; reading loads the whole file
 * into a string and walks its chunks until a format chunk and then a data chunk have turned up.
 */
#include "platform/audio/WavFile.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace lap {

namespace {

void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xff));
}
void put16(std::string& s, uint16_t v) {
    s.push_back(char(v & 0xff));
    s.push_back(char(v >> 8));
}
uint32_t get32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | uint8_t(s[at + size_t(i)]);
    return v;
}
uint16_t get16(const std::string& s, size_t at) {
    return uint16_t(uint8_t(s[at]) | (uint8_t(s[at + 1]) << 8));
}

}  // namespace

bool writeWav(const std::string& path, const WavData& wav) {
    const uint32_t bytes = uint32_t(wav.samples.size() * 2);
    std::string h;
    h += "RIFF";
    // This size leaves out the 8 bytes of the tag and the size itself: 44 - 8 = 36, so 100 samples
    // (200 bytes) give 236.
    put32(h, 36 + bytes);
    h += "WAVEfmt ";
    put32(h, 16);
    put16(h, 1);
    put16(h, uint16_t(wav.channels));
    put32(h, uint32_t(wav.sampleRate));
    put32(h, uint32_t(wav.sampleRate * wav.channels * 2));
    put16(h, uint16_t(wav.channels * 2));
    put16(h, 16);
    h += "data";
    put32(h, bytes);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(h.data(), std::streamsize(h.size()));
    for (int16_t s : wav.samples) {
        char b[2] = {char(uint16_t(s) & 0xff), char(uint16_t(s) >> 8)};
        f.write(b, 2);
    }
    // A failed open ends up here too, since the stream keeps its failed state through the writes.
    return bool(f);
}

bool readWav(const std::string& path, WavData& wav, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = "cannot open " + path;
        return false;
    }
    std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (s.size() < 12 || s.compare(0, 4, "RIFF") != 0 || s.compare(8, 4, "WAVE") != 0) {
        error = "not a WAV file";
        return false;
    }
    bool haveFormat = false;
    for (size_t at = 12; at + 8 <= s.size();) {
        std::string id = s.substr(at, 4);
        size_t size = get32(s, at + 4), body = at + 8;
        if (body + size > s.size()) size = s.size() - body;  // a writer that never finished
        if (id == "fmt " && size >= 16) {
            uint16_t format = get16(s, body);
            wav.channels = get16(s, body + 2);
            wav.sampleRate = int(get32(s, body + 4));
            uint16_t bits = get16(s, body + 14);
            if (format == 0xFFFE && size >= 26)
                format = get16(s, body + 24);  // extensible: sub-format
            if (format != 1 || bits != 16) {
                error = "not 16-bit PCM";
                return false;
            }
            haveFormat = true;
        } else if (id == "data") {
            // Samples are accepted only once the format is known to be 16-bit PCM.
            if (!haveFormat) break;
            wav.samples.resize(size / 2);
            std::memcpy(wav.samples.data(), s.data() + body, wav.samples.size() * 2);
            return true;
        }
        // Chunks start on even offsets, so an odd size has a pad byte after it: a body at 20 with
        // 5 bytes puts the next chunk at 26.
        at = body + size + (size & 1);
    }
    error = "no PCM data";
    return false;
}

}  // namespace lap
