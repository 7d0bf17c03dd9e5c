#pragma once
// A four-cylinder, four-stroke engine held at one speed, as a seamless loop. Each firing
// is a short pressure pulse (four per two turns of the crank, the cylinders slightly
// unequal and each firing a little different, which gives the engine its roughness),
// shaped by the exhaust's resonances, with intake and exhaust noise that breathes with
// the firings. The loop holds a whole number of engine cycles (its length is rounded to
// fit them, so `seconds` is approximate), so it repeats without a seam.
#include <cstdint>
#include <vector>

namespace lap::synth {

struct EngineTone {
    double firingHz = 30;  // firings per second: rpm / 60 * 2
    double seconds = 1.2;
    float rev = 0;  // 0 idle .. 1 high revs: brighter pulses, more noise, more drive
    uint64_t seed = 1;
    // The car's exhaust and body resonances.
    float bodyHz[3] = {105, 410, 1250};
    float bodyQ[3] = {1.4f, 2.5f, 3.5f};
    float bodyGain[3] = {1.0f, 0.5f, 0.22f};
    float brightness = 1.0f;  // scales the pulse sharpness and the noise band (below 1: muffled)
};

// The loop at `rate`, peak-normalised to about 0.9 (the sound bank sets the loudness).
std::vector<float> synthEngine(const EngineTone& tone, int rate);

// The length of that loop in samples, without making it.
int64_t engineLoopSamples(const EngineTone& tone, int rate);
// The firing rate the loop of `synthEngine` really has (whole cycles per loop).
double loopedFiringHz(const EngineTone& tone, int rate);

}  // namespace lap::synth
