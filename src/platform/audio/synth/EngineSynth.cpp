#include "platform/audio/synth/EngineSynth.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/synth/SynthKit.h"

namespace lap::synth {

namespace {

struct LoopShape {
    int64_t samples;
    int firings;
};

LoopShape shapeOf(const EngineTone& t, int rate) {
    // Four firings make one engine cycle (two crank turns); the loop holds whole cycles,
    // and its length in whole samples is what nudges the firing rate.
    int cycles = std::max(1, int(std::lround(t.seconds * t.firingHz / 4.0)));
    int64_t n = std::max<int64_t>(64, std::llround(cycles * 4.0 * rate / t.firingHz));
    return {n, cycles * 4};
}

// Smooth saturation, cheaper than tanh and close to it for |x| < 3.
float softClip(float x) {
    x = std::clamp(x, -3.0f, 3.0f);
    float x2 = x * x;
    return x * (27.0f + x2) / (27.0f + 9.0f * x2);
}

}  // namespace

int64_t engineLoopSamples(const EngineTone& t, int rate) {
    return shapeOf(t, rate).samples;
}

double loopedFiringHz(const EngineTone& t, int rate) {
    LoopShape s = shapeOf(t, rate);
    return double(s.firings) * rate / double(s.samples);
}

namespace {

// Firing pulses: an alpha function x e^(1-x) (fast rise, exponential fall); the sharper
// the pulse, the more harmonics. Cylinders differ a little, and so does every firing.
std::vector<float> firingPulses(const EngineTone& t, const LoopShape& shape, float rev, int rate,
                                Rng& rng) {
    const size_t len = static_cast<size_t>(shape.samples);
    const double spacing = double(shape.samples) / shape.firings;  // samples between firings
    std::vector<float> pulses(len, 0.0f);
    const float cylinder[4] = {1.0f, 0.92f, 1.06f, 0.96f};
    const double tau = (0.9e-3 - 0.5e-3 * rev) / std::max(0.3f, t.brightness) * rate;  // in samples
    const int width = int(std::ceil(tau * 8));
    const double jitter = spacing * (0.018 - 0.008 * rev);
    const double fall = std::exp(-1.0 / tau);
    for (int k = 0; k < shape.firings; ++k) {
        double at = k * spacing + jitter * rng.bipolar();
        float amp = cylinder[k % 4] * (1.0f + 0.12f * rng.bipolar());
        int64_t first = int64_t(std::ceil(at));
        double x = (double(first) - at) / tau, e = amp * std::exp(1.0 - x);
        for (int j = 0; j < width; ++j, x += 1.0 / tau, e *= fall)
            addWrapped(pulses, first + j, float(x * e));
    }
    return pulses;
}

// Noise that breathes with the firings (louder just after each one): the intake hiss's
// and the lower exhaust roar's raw noise, before their bands.
void breathingNoise(const LoopShape& shape, Rng& rng, std::vector<float>& hissIn,
                    std::vector<float>& roarIn) {
    const int64_t n = shape.samples;
    const double spacing = double(n) / shape.firings;
    hissIn.resize(size_t(n));
    roarIn.resize(size_t(n));
    const float decay = float(std::exp(-5.0 / spacing));
    float breath = 1;
    double next = spacing;
    for (int64_t i = 0; i < n; ++i) {
        if (double(i) >= next) {
            next += spacing;
            breath = 1;
        }
        float b = 0.35f + 0.65f * breath;
        hissIn[size_t(i)] = rng.bipolar() * b;
        roarIn[size_t(i)] = rng.bipolar() * b;
        breath *= decay;
    }
}

// The engine's four voices, each levelled to unit RMS over the loop and then weighted:
// the exhaust's resonances and the direct pulse make one, levelled as a whole before the
// intake hiss and the exhaust roar go in.
struct Voices {
    std::vector<float> resonant, dull, hiss, roar;
    double energy[4] = {0, 0, 0, 0};
};

// The exhaust's three resonances, the direct (dulled) pulse and the two noise bands, all
// run together over the loop twice: the first pass settles the filters.
Voices filterVoices(const EngineTone& t, float rev, int rate, const std::vector<float>& pulses,
                    const std::vector<float>& hissIn, const std::vector<float>& roarIn) {
    const size_t len = pulses.size();
    Biquad body[3];
    for (int r = 0; r < 3; ++r) body[r] = Biquad::bandpass(t.bodyHz[r], t.bodyQ[r], rate);
    Biquad direct = Biquad::lowpass((700.0 + 900.0 * rev) * t.brightness, 0.707, rate);
    Biquad hissBand = Biquad::bandpass((1700.0 + 1300.0 * rev) * t.brightness, 0.9, rate);
    Biquad roarBand = Biquad::bandpass(380.0 + 250.0 * rev, 1.1, rate);
    Voices v;
    v.resonant.resize(len);
    v.dull.resize(len);
    v.hiss.resize(len);
    v.roar.resize(len);
    double* e = v.energy;
    const size_t settle = std::min(len, settleSamples(rate));
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = pass ? 0 : len - settle; i < len; ++i) {
            float x = pulses[i];
            float b = t.bodyGain[0] * body[0].process(x) + t.bodyGain[1] * body[1].process(x) +
                      t.bodyGain[2] * body[2].process(x);
            float d = direct.process(x), h = hissBand.process(hissIn[i]),
                  r = roarBand.process(roarIn[i]);
            if (pass) {
                v.resonant[i] = b;
                v.dull[i] = d;
                v.hiss[i] = h;
                v.roar[i] = r;
                e[0] += double(b) * b;
                e[1] += double(d) * d;
                e[2] += double(h) * h;
                e[3] += double(r) * r;
            }
        }
    }
    return v;
}

std::vector<float> mixVoices(const Voices& v, float rev, int rate) {
    const size_t len = v.resonant.size();
    auto unit = [&](double energy) {
        return energy > 0 ? float(1.0 / std::sqrt(energy / double(len))) : 0.0f;
    };
    const float gb = unit(v.energy[0]), gd = 0.6f * unit(v.energy[1]);
    const float gh = (0.07f + 0.16f * rev) * unit(v.energy[2]),
                gr = (0.12f + 0.14f * rev) * unit(v.energy[3]);

    // The pulse part is levelled as a whole before the noise goes in.
    std::vector<float> out(len);
    double pe = 0;
    for (size_t i = 0; i < len; ++i) {
        out[i] = gb * v.resonant[i] + gd * v.dull[i];
        pe += double(out[i]) * out[i];
    }
    const float gp = unit(pe);
    for (size_t i = 0; i < len; ++i) out[i] = gp * out[i] + gh * v.hiss[i] + gr * v.roar[i];
    Biquad dcBlock = Biquad::highpass(32, 0.707, rate);
    filterLoop(out, dcBlock, settleSamples(rate));
    return out;
}

}  // namespace

std::vector<float> synthEngine(const EngineTone& t, int rate) {
    const LoopShape shape = shapeOf(t, rate);
    Rng rng(t.seed);
    const float rev = std::clamp(t.rev, 0.0f, 1.0f);
    const std::vector<float> pulses = firingPulses(t, shape, rev, rate, rng);
    std::vector<float> hissIn, roarIn;
    breathingNoise(shape, rng, hissIn, roarIn);
    std::vector<float> out =
        mixVoices(filterVoices(t, rev, rate, pulses, hissIn, roarIn), rev, rate);

    // A little drive, more at high revs, for grit.
    float p = peak(out);
    const float drive = 1.1f + 1.2f * rev;
    const float norm = 0.9f / softClip(drive);
    for (float& x : out) x = softClip(drive * x / p) * norm;
    return out;
}

}  // namespace lap::synth
