/*
 * Supplies the sine table, filter coefficients, level measures and 16-bit conversion that the
 * sound code shares. The three filter makers work out their terms in double and pass them through
 * one normalising helper. weightedRms filters a copy of the loop and hands it to rms, and makeClip
 * takes its samples from toPcm16.
 */
#include "platform/audio/synth/SynthKit.h"

#include <algorithm>
#include <array>

namespace lap::synth {

namespace {

std::array<float, kSineTableSize + 1> makeSineTable() {
    std::array<float, kSineTableSize + 1> t{};
    for (int i = 0; i <= kSineTableSize; ++i)
        t[size_t(i)] = float(std::sin(kTau * i / kSineTableSize));
    // The sine of a full turn comes out slightly off zero in floating point; copying the first
    // entry makes interpolation across the wrap meet it exactly.
    t[kSineTableSize] = t[0];
    return t;
}
const std::array<float, kSineTableSize + 1> sineTableData = makeSineTable();

// Dividing by a0 lets process leave that term out of its recursion.
void rbj(Biquad& f, double b0, double b1, double b2, double a0, double a1, double a2) {
    f.b0 = float(b0 / a0);
    f.b1 = float(b1 / a0);
    f.b2 = float(b2 / a0);
    f.a1 = float(a1 / a0);
    f.a2 = float(a2 / a0);
}

}  // namespace

const float* const kSineTable = sineTableData.data();

Biquad Biquad::lowpass(double hz, double q, double rate) {
    double w = kTau * hz / rate, c = std::cos(w), al = std::sin(w) / (2 * q);
    Biquad f;
    rbj(f, (1 - c) / 2, 1 - c, (1 - c) / 2, 1 + al, -2 * c, 1 - al);
    return f;
}

Biquad Biquad::highpass(double hz, double q, double rate) {
    double w = kTau * hz / rate, c = std::cos(w), al = std::sin(w) / (2 * q);
    Biquad f;
    rbj(f, (1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + al, -2 * c, 1 - al);
    return f;
}

Biquad Biquad::bandpass(double hz, double q, double rate) {
    double w = kTau * hz / rate, c = std::cos(w), al = std::sin(w) / (2 * q);
    Biquad f;
    rbj(f, al, 0, -al, 1 + al, -2 * c, 1 - al);
    return f;
}

double weightedRms(const std::vector<float>& loop, double rate) {
    std::vector<float> w = loop;
    Biquad hp = Biquad::highpass(250, 0.707, rate);
    filterLoop(w, hp, settleSamples(rate));
    return rms(w);
}

double rms(const std::vector<float>& loop) {
    double s = 0;
    for (float x : loop) s += double(x) * x;
    return loop.empty() ? 0.0 : std::sqrt(s / double(loop.size()));
}

float peak(const std::vector<float>& loop) {
    float p = 0;
    for (float x : loop) p = std::max(p, std::abs(x));
    return p;
}

std::vector<int16_t> toPcm16(const std::vector<float>& samples) {
    std::vector<int16_t> out(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        float v = std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f;
        // Rounds halves away from zero on both sides: 16383.5 gives 16384 and -16383.5 gives
        // -16384. A bare cast would truncate towards zero.
        out[i] = int16_t(v >= 0 ? int(v + 0.5f) : -int(0.5f - v));
    }
    return out;
}

AudioClipPtr makeClip(std::string name, int rate, const std::vector<float>& samples) {
    auto c = std::make_shared<AudioClip>();
    c->name = std::move(name);
    c->sampleRate = rate;
    c->samples = toPcm16(samples);
    return c;
}

}  // namespace lap::synth
