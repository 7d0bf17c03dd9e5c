/*
 * Measures sound held as floats, in two independent ways. Pitch is found in the time domain, by
 * comparing the signal with delayed copies of itself. Brightness is found in the frequency domain:
 * overlapping frames are windowed, transformed in place and averaged, and the centroid is the
 * magnitude-weighted mean frequency of that average.
 */
#include "platform/audio/synth/Analysis.h"

#include <cmath>

#include "platform/audio/synth/SynthKit.h"

namespace lap::synth {

std::vector<float> toFloats(const std::vector<int16_t>& samples) {
    std::vector<float> f(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) f[i] = float(samples[i]) / 32768.0f;
    return f;
}

void fft(std::vector<std::complex<float>>& a) {
    const size_t n = a.size();
    // Puts the input in bit-reversed order, which the in-place passes below need. j counts along
    // with i but carries from the top bit down: for n = 8, i = 1, 2, 3 gives j = 4, 2, 6. Testing
    // i < j swaps each pair once instead of undoing it.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        double ang = -kTau / double(len);
        std::complex<float> wl(float(std::cos(ang)), float(std::sin(ang)));
        for (size_t i = 0; i < n; i += len) {
            std::complex<float> w(1, 0);
            for (size_t k = 0; k < len / 2; ++k) {
                auto u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= wl;
            }
        }
    }
}

double fundamentalHz(const std::vector<float>& x, double rate, double minHz, double maxHz,
                     double tolerance) {
    const int minLag = std::max(1, int(rate / maxHz)), maxLag = int(rate / minHz) + 1;
    // Every lag is summed over the same n products, and i + lag stays inside x. At 22050 Hz with
    // minHz 30, maxLag is 736, so x needs more than 1472 samples.
    const int n = int(x.size()) - maxLag;
    if (n <= maxLag) return 0;
    std::vector<double> r(size_t(maxLag + 1), 0.0);
    double e0 = 0;
    for (int i = 0; i < n; ++i) e0 += double(x[size_t(i)]) * x[size_t(i)];
    if (e0 <= 0) return 0;
    double best = -1;
    for (int lag = minLag; lag <= maxLag; ++lag) {
        double s = 0, e1 = 0;
        for (int i = 0; i < n; ++i) {
            s += double(x[size_t(i)]) * x[size_t(i + lag)];
            e1 += double(x[size_t(i + lag)]) * x[size_t(i + lag)];
        }
        // Dividing by the energy of both stretches keeps a signal that fades or swells from
        // favouring some lags.
        r[size_t(lag)] = s / std::sqrt(e0 * e1);
        best = std::max(best, r[size_t(lag)]);
    }
    if (best < 0.3) return 0;
    for (int lag = minLag + 1; lag < maxLag; ++lag) {
        double v = r[size_t(lag)];
        if (v >= best - tolerance && v >= r[size_t(lag - 1)] && v >= r[size_t(lag + 1)]) {
            // Parabolic interpolation of the peak for a fractional lag.
            double a = r[size_t(lag - 1)], c = r[size_t(lag + 1)];
            double d = a - 2 * v + c;
            // The shift leans towards the higher neighbour: 0.8, 0.9, 0.86 gives about +0.21 of a
            // sample.
            double shift = d != 0 ? 0.5 * (a - c) / d : 0;
            return rate / (lag + shift);
        }
    }
    return 0;
}

std::vector<float> hannWindow(int frame) {
    std::vector<float> w(static_cast<size_t>(frame));
    for (int i = 0; i < frame; ++i)
        w[size_t(i)] = 0.5f - 0.5f * float(std::cos(kTau * i / (frame - 1)));
    return w;
}

std::vector<float> averageSpectrum(const std::vector<float>& x, int frame) {
    std::vector<float> mag(size_t(frame / 2), 0.0f);
    std::vector<std::complex<float>> buf(static_cast<size_t>(frame));
    const std::vector<float> window = hannWindow(frame);
    int frames = 0;
    for (size_t start = 0; start + size_t(frame) <= x.size();
         start += size_t(frame / 2), ++frames) {
        for (int i = 0; i < frame; ++i)
            buf[size_t(i)] = {x[start + size_t(i)] * window[size_t(i)], 0.0f};
        fft(buf);
        // For real input the upper half of the bins mirrors the lower, so half are enough.
        for (int k = 0; k < frame / 2; ++k) mag[size_t(k)] += std::abs(buf[size_t(k)]);
    }
    if (frames)
        for (float& m : mag) m /= float(frames);
    return mag;
}

double spectralCentroid(const std::vector<float>& x, double rate, int frame) {
    std::vector<float> mag = averageSpectrum(x, frame);
    double num = 0, den = 0;
    // Bin 0 is skipped because a constant offset would add weight at 0 Hz and drag the centroid
    // down.
    for (size_t k = 1; k < mag.size(); ++k) {
        double hz = double(k) * rate / frame;
        num += hz * mag[k];
        den += mag[k];
    }
    return den > 0 ? num / den : 0;
}

}  // namespace lap::synth
