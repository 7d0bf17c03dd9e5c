#pragma once
// Measurements of rendered or synthesised sound, for the sound checks and tests: the
// fundamental by autocorrelation, the spectrum by FFT, the spectral centroid.
#include <complex>
#include <cstdint>
#include <vector>

namespace lap::synth {

// 16-bit samples as floats, full scale at -1..1.
std::vector<float> toFloats(const std::vector<int16_t>& samples);

// In-place radix-2 FFT; the size must be a power of two.
void fft(std::vector<std::complex<float>>& data);

// The fundamental in minHz..maxHz: the shortest lag whose normalised autocorrelation
// comes within `tolerance` of the best one (so a stronger subharmonic does not win).
// 0 when nothing periodic was found.
double fundamentalHz(const std::vector<float>& x, double rate, double minHz, double maxHz,
                     double tolerance = 0.12);

// The Hann window over `frame` samples (0 at both ends).
std::vector<float> hannWindow(int frame);

// Magnitude spectrum averaged over Hann-windowed frames of `frame` samples (power of 2).
std::vector<float> averageSpectrum(const std::vector<float>& x, int frame);

// The centre of mass of the spectrum, in Hz.
double spectralCentroid(const std::vector<float>& x, double rate, int frame = 2048);

}  // namespace lap::synth
