#pragma once
// Small building blocks for the game's synthesised sounds: a seeded noise source, a sine
// table, band-limited saw and square, biquad and one-pole filters, envelopes, and the
// helpers that make loops seamless. Loops are rendered into a circular buffer: a note
// that rings past the end continues at the start, and filters run over the loop twice
// (the first pass only settles their state), so the last sample leads into the first
// exactly as any two neighbouring samples do.
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace lap::synth {

constexpr double kTau = 2.0 * std::numbers::pi;

// xorshift64*: fast, seeded, the same on every machine.
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint64_t next() {
        s_ ^= s_ >> 12;
        s_ ^= s_ << 25;
        s_ ^= s_ >> 27;
        return s_ * 0x2545F4914F6CDD1Dull;
    }
    float uniform() { return float(next() >> 40) * (1.0f / 16777216.0f); }  // 0..1
    float bipolar() { return uniform() * 2.0f - 1.0f; }                     // -1..1

private:
    uint64_t s_;
};

// Fraction of x in 0..1 (std::floor is a library call on plain x86-64).
inline double wrap01(double x) {
    double f = x - double(int64_t(x));
    return f < 0 ? f + 1.0 : f;
}

// The sine table behind sinTurns: kSineTableSize + 1 entries, one period.
inline constexpr int kSineTableSize = 4096;
extern const float* const kSineTable;

// sin(2 pi x) for any x, from the table with linear interpolation (about -100 dB error).
inline float sinTurns(double turns) {
    double x = wrap01(turns) * kSineTableSize;
    int i = int(x);
    float frac = float(x - i);
    return kSineTable[i] + (kSineTable[i + 1] - kSineTable[i]) * frac;
}

// Band-limited (polyBLEP) oscillators; `phase` in turns 0..1, `inc` turns per sample.
inline float polyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return float(t + t - t * t - 1.0);
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return float(t * t + t + t + 1.0);
    }
    return 0.0f;
}
inline float sawBlep(double phase, double inc) {
    return float(2.0 * phase - 1.0) - polyBlep(phase, inc);
}
inline float squareBlep(double phase, double inc) {
    double p2 = phase + 0.5;
    if (p2 >= 1.0) p2 -= 1.0;
    return (phase < 0.5 ? 1.0f : -1.0f) + polyBlep(phase, inc) - polyBlep(p2, inc);
}

// RBJ biquad, transposed direct form II.
struct Biquad {
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float z1 = 0, z2 = 0;
    static Biquad lowpass(double hz, double q, double rate);
    static Biquad highpass(double hz, double q, double rate);
    static Biquad bandpass(double hz, double q, double rate);  // 0 dB peak
    float process(float x) {
        float y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
    void reset() { z1 = z2 = 0; }
};

struct OnePole {
    float a = 0, y = 0;
    static OnePole lowpass(double hz, double rate) {
        return {float(1.0 - std::exp(-kTau * hz / rate)), 0};
    }
    float process(float x) { return y += a * (x - y); }
};

// Runs `filter` over the loop in place so its output is periodic with the loop: first
// over the loop's last `settle` samples, which leaves the filter in the state it will
// have when the loop comes round (the filters here forget their past within a few tens
// of milliseconds, so a tenth of a second or more of settling is exact to float
// precision), then over the whole loop.
template <class F>
void filterLoop(std::vector<float>& loop, F& filter, size_t settle = size_t(-1)) {
    size_t from = settle < loop.size() ? loop.size() - settle : 0;
    for (size_t i = from; i < loop.size(); ++i) filter.process(loop[i]);
    for (float& x : loop) x = filter.process(x);
}
// Settling long enough for every filter of the game's sounds.
inline size_t settleSamples(double rate) {
    return size_t(0.15 * rate);
}

// Adds `value` at loop position `i` (any integer; wrapped).
inline void addWrapped(std::vector<float>& loop, int64_t i, float value) {
    const int64_t n = int64_t(loop.size());
    if (i >= n || i < 0) {  // rare: a note ringing past the end (division is slow)
        i %= n;
        if (i < 0) i += n;
    }
    loop[size_t(i)] += value;
}

// Loudness proxy: RMS after a 2nd-order high-pass at 250 Hz, which discounts the low
// end that small speakers and ears barely carry.
double weightedRms(const std::vector<float>& loop, double rate);
double rms(const std::vector<float>& loop);
float peak(const std::vector<float>& loop);

// Quantises to a mono 16-bit clip (clipping at full scale).
AudioClipPtr makeClip(std::string name, int rate, const std::vector<float>& samples);
std::vector<int16_t> toPcm16(const std::vector<float>& samples);

// Equal-tempered frequency of a MIDI note (69 = A4 = 440 Hz).
inline double noteHz(double midi) {
    return 440.0 * std::exp2((midi - 69.0) / 12.0);
}

}  // namespace lap::synth
