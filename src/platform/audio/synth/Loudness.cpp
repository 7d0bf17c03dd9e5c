#include "platform/audio/synth/Loudness.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/audio/synth/SynthKit.h"

namespace lap::synth {

namespace {

// Biquad in double precision: the K-weighting shelf sits at a few hundredths of a
// radian per sample at 32 kHz and float coefficients would move it.
struct Stage {
    double b0, b1, b2, a1, a2, z1 = 0, z2 = 0;
    double process(double x) {
        double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The two K-weighting stages (a high shelf for the head, a high-pass for the low end),
// from their analogue prototypes at any sample rate.
Stage shelf(double rate) {
    const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    const double k = std::tan(std::numbers::pi * f0 / rate);
    const double vh = std::pow(10.0, gainDb / 20.0), vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1.0 + k / q + k * k;
    return {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
            2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}
Stage highPass(double rate) {
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double k = std::tan(std::numbers::pi * f0 / rate);
    const double a0 = 1.0 + k / q + k * k;
    return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

double lufs(double meanSquare) {
    return -0.691 + 10.0 * std::log10(meanSquare);
}

}  // namespace

namespace {

// Mean square of the K-weighted sound in 400 ms blocks every 100 ms (empty for a sound
// shorter than a block).
std::vector<double> blockMeanSquares(const std::vector<float>& x, double rate) {
    Stage a = shelf(rate), b = highPass(rate);
    const size_t step = size_t(std::llround(0.1 * rate));
    std::vector<double> blocks;
    if (step == 0 || x.size() < 4 * step) return blocks;
    // Mean square of each 100 ms quarter; a block is four neighbouring quarters.
    std::vector<double> quarter(x.size() / step, 0.0);
    for (size_t q = 0; q < quarter.size(); ++q) {
        double sum = 0;
        for (size_t i = q * step; i < (q + 1) * step; ++i) {
            double y = b.process(a.process(x[i]));
            sum += y * y;
        }
        quarter[q] = sum / double(step);
    }
    for (size_t q = 0; q + 4 <= quarter.size(); ++q)
        blocks.push_back(0.25 * (quarter[q] + quarter[q + 1] + quarter[q + 2] + quarter[q + 3]));
    return blocks;
}

}  // namespace

double integratedLoudness(const std::vector<float>& x, double rate) {
    const std::vector<double> blocks = blockMeanSquares(x, rate);
    auto gatedMean = [&](double gate) {
        double sum = 0;
        int n = 0;
        for (double m : blocks)
            if (m > 0 && lufs(m) > gate) {
                sum += m;
                ++n;
            }
        return n ? sum / n : 0.0;
    };
    double above = gatedMean(-70.0);
    if (above <= 0) return -70.0;
    double relative = gatedMean(lufs(above) - 10.0);
    return relative > 0 ? lufs(relative) : -70.0;
}

double peakMomentaryLoudness(const std::vector<float>& x, double rate) {
    // Silence a block long on either side, so a sound shorter than a block is measured
    // whole in one, and the blocks over its start and end count.
    const size_t pad = size_t(std::llround(0.4 * rate));
    std::vector<float> padded(pad, 0.0f);
    padded.insert(padded.end(), x.begin(), x.end());
    padded.insert(padded.end(), pad, 0.0f);
    double loudest = 0;
    for (double m : blockMeanSquares(padded, rate)) loudest = std::max(loudest, m);
    return loudest > 0 ? std::max(-70.0, lufs(loudest)) : -70.0;
}

double loopLoudness(const std::vector<float>& loop, double rate) {
    // The loop and, after it, its start again: the blocks across the seam count too.
    std::vector<float> round(loop);
    size_t seam = std::min(loop.size(), size_t(0.4 * rate));
    round.insert(round.end(), loop.begin(), loop.begin() + std::ptrdiff_t(seam));
    return integratedLoudness(round, rate);
}

double lowEndExcessDb(const std::vector<float>& x, double rate) {
    // Third-octave bands by band-pass filters at the standard centres.
    const double centres[] = {40,  50,  63,  80,   100,  125,  160,  200,  250,  315,  400,
                              500, 630, 800, 1000, 1250, 1600, 2000, 2500, 3150, 4000, 5000};
    double low = 0, high = 0;
    int nl = 0, nh = 0;
    for (double fc : centres) {
        if (fc * 1.2 >= rate / 2) break;
        // Two cascaded band-passes of a third-octave's Q, for steeper skirts.
        Biquad f1 = Biquad::bandpass(fc, 4.32, rate), f2 = Biquad::bandpass(fc, 4.32, rate);
        double sum = 0;
        for (float v : x) {
            double y = f2.process(f1.process(v));
            sum += y * y;
        }
        double db = 10.0 * std::log10(sum / double(std::max<size_t>(1, x.size())) + 1e-20);
        if (fc <= 250) {
            low += db;
            ++nl;
        } else {
            high += db;
            ++nh;
        }
    }
    return (nl ? low / nl : 0) - (nh ? high / nh : 0);
}

}  // namespace lap::synth

namespace lap::synth {

void limitLoop(std::vector<float>& x, double rate, float ceiling, double lookSeconds) {
    const int64_t n = int64_t(x.size());
    const int64_t L = std::max<int64_t>(1, std::llround(lookSeconds * rate));
    if (n == 0 || 2 * L + 1 > n) return;
    auto at = [&](int64_t i) { return ((i % n) + n) % n; };
    std::vector<float> need(x.size());
    bool any = false;
    for (int64_t i = 0; i < n; ++i) {
        float a = std::abs(x[size_t(i)]);
        need[size_t(i)] = a > ceiling ? ceiling / a : 1.0f;
        any |= a > ceiling;
    }
    if (!any) return;
    // The least gain needed within L either side (a sliding minimum, round the loop)...
    std::vector<float> low(x.size());
    std::vector<int64_t> window;  // indices with rising need, front the least
    size_t head = 0;
    for (int64_t j = -2 * L; j < n; ++j) {
        int64_t k = j + L;  // newest sample in
        while (window.size() > head && need[size_t(at(window.back()))] >= need[size_t(at(k))])
            window.pop_back();
        window.push_back(k);
        while (window[head] < j - L) ++head;
        if (j >= 0) low[size_t(j)] = need[size_t(at(window[head]))];
    }
    // ...averaged over the same span: every value in a peak's span is at most its need,
    // so the average is too, and the gain moves smoothly.
    double sum = 0;
    for (int64_t k = -L; k <= L; ++k) sum += low[size_t(at(k))];
    const double span = double(2 * L + 1);
    for (int64_t i = 0; i < n; ++i) {
        float g = float(sum / span);
        x[size_t(i)] *= std::min(g, 1.0f);
        sum += low[size_t(at(i + L + 1))] - low[size_t(at(i - L))];
    }
}

void levelLoop(std::vector<float>& x, double rate, double target, float ceiling) {
    for (int round = 0; round < 4; ++round) {
        double now = loopLoudness(x, rate);
        if (now <= -70.0) return;
        double g = std::pow(10.0, (target - now) / 20.0);
        if (std::abs(target - now) < 0.02) break;
        for (float& v : x) v = float(v * g);
        limitLoop(x, rate, ceiling);
    }
}

}  // namespace lap::synth
