#include "platform/audio/synth/EffectSynth.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/synth/SynthKit.h"

namespace lap::synth {

namespace {

// Linear attack, hold, then a raised-cosine release: no click at either end.
float gate(double t, double attack, double hold, double release) {
    if (t < 0) return 0;
    if (t < attack) return float(t / attack);
    if (t < attack + hold) return 1;
    double r = (t - attack - hold) / release;
    if (r >= 1) return 0;
    return float(0.5 + 0.5 * std::cos(r * std::numbers::pi));
}

}  // namespace

constexpr double kBeepSeconds = 0.26, kShotSeconds = 1.3;

size_t countdownBeepSamples(int rate) {
    return size_t(kBeepSeconds * rate);
}
size_t startShotSamples(int rate) {
    return size_t(kShotSeconds * rate);
}

std::vector<float> synthCountdownBeep(int rate) {
    // A clean, slightly hollow tone: a sine with a touch of its odd harmonics.
    const double hz = 880;
    std::vector<float> out(countdownBeepSamples(rate));
    for (size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / rate;
        float g = gate(t, 0.004, 0.16, 0.09);
        float v = sinTurns(hz * t) + 0.22f * sinTurns(3 * hz * t) + 0.07f * sinTurns(5 * hz * t);
        out[i] = 0.55f * g * v;
    }
    return out;
}

std::vector<float> synthStartShot(int rate) {
    const double length = kShotSeconds;
    const size_t n = startShotSamples(rate);
    std::vector<float> horn(n, 0.0f), boom(n, 0.0f);
    // The horn: the beep's note an octave up and its fifth, as band-limited saws, dulled.
    const double tones[] = {1760.0, 1318.5, 880.0};
    const float levels[] = {0.5f, 0.3f, 0.35f};
    for (int k = 0; k < 3; ++k) {
        double phase = 0, inc = tones[k] / rate;
        for (size_t i = 0; i < n; ++i) {
            double t = double(i) / rate;
            // A slight upward scoop at the start, as air horns do.
            double bend = 1.0 - 0.03 * std::exp(-t / 0.03);
            phase += inc * bend;
            phase -= std::floor(phase);
            horn[i] += levels[k] * gate(t, 0.01, 0.55, 0.35) * sawBlep(phase, inc);
        }
    }
    Biquad hornTone = Biquad::lowpass(3200, 0.8, rate);
    for (float& x : horn) x = hornTone.process(x);
    // The boom: a falling sine thump and a burst of dark noise.
    Rng rng(77);
    Biquad dark = Biquad::lowpass(500, 0.7, rate);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / rate;
        double hz = 42 + 80 * std::exp(-t / 0.08);
        phase += hz / rate;
        float thump =
            sinTurns(phase) * float(std::exp(-t / 0.35)) * std::min(1.0f, float(t / 0.003));
        float noise = dark.process(rng.bipolar()) * float(std::exp(-t / 0.12)) *
                      std::min(1.0f, float(t / 0.002));
        boom[i] = 0.9f * thump + 1.6f * noise;
    }
    std::vector<float> out(n);
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / rate;
        // Fade the whole tail to exact silence.
        float tail =
            t > length - 0.15
                ? float(0.5 + 0.5 * std::cos((t - (length - 0.15)) / 0.15 * std::numbers::pi))
                : 1.0f;
        out[i] = (0.45f * horn[i] + 0.55f * boom[i]) * tail;
    }
    float p = peak(out);
    for (float& x : out) x *= 0.85f / p;
    return out;
}

}  // namespace lap::synth
