#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/SoundBank.h"
#include "platform/audio/synth/Analysis.h"
#include "platform/audio/synth/Loudness.h"
#include "platform/audio/synth/SynthKit.h"

using namespace lap;

namespace {

std::vector<float> sine(double hz, double amplitude, double seconds, double rate) {
    std::vector<float> x(size_t(seconds * rate));
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = float(amplitude * std::sin(synth::kTau * hz * double(i) / rate));
    return x;
}

}  // namespace

// The meter's reference points: a 1 kHz tone whose peak is 20 dB under full scale
// measures -23 LUFS in one channel; silence around it is gated out and a part 20 dB down
// falls under the relative gate (but for the blocks that straddle the step, which pull
// both down to -23.1, as ffmpeg's ebur128 measures the same files); the low end counts
// less (the K-weighting high-pass).
TEST(Loudness, MeasuresAsTheBroadcastMeterDoes) {
    for (double rate : {22050.0, 32000.0, 48000.0}) {
        SCOPED_TRACE(rate);
        const double a = std::pow(10.0, -20.0 / 20.0);
        std::vector<float> tone = sine(1000, a, 5, rate);
        EXPECT_NEAR(synth::integratedLoudness(tone, rate), -23.0, 0.1);

        std::vector<float> gapped(size_t(5 * rate), 0.0f);
        gapped.insert(gapped.end(), tone.begin(), tone.end());
        EXPECT_NEAR(synth::integratedLoudness(gapped, rate), -23.1, 0.05);

        std::vector<float> quiet = sine(1000, a * 0.1, 5, rate);
        std::vector<float> both(tone);
        both.insert(both.end(), quiet.begin(), quiet.end());
        EXPECT_NEAR(synth::integratedLoudness(both, rate), -23.1, 0.05);

        EXPECT_LT(synth::integratedLoudness(sine(30, a, 5, rate), rate), -25.0);
        EXPECT_LE(synth::integratedLoudness(std::vector<float>(size_t(rate), 0.0f), rate), -70.0);
        EXPECT_LE(synth::integratedLoudness(sine(1000, a, 0.2, rate), rate), -70.0)
            << "shorter than a block";
    }
}

// A short sound reads as loud as the block that holds all of it: a fifth of a second of
// the reference tone fills half a block (3 dB under the tone held); a long one reads as
// the tone held, and the loudest block counts, not the average.
TEST(Loudness, MomentaryPeakOfShortAndLongSounds) {
    for (double rate : {22050.0, 32000.0}) {
        SCOPED_TRACE(rate);
        const double a = std::pow(10.0, -20.0 / 20.0);
        EXPECT_NEAR(synth::peakMomentaryLoudness(sine(1000, a, 0.2, rate), rate), -26.0, 0.15);
        std::vector<float> quietThenLoud = sine(1000, a * 0.1, 3, rate);
        std::vector<float> loud = sine(1000, a, 1, rate);
        quietThenLoud.insert(quietThenLoud.end(), loud.begin(), loud.end());
        EXPECT_NEAR(synth::peakMomentaryLoudness(quietThenLoud, rate), -23.0, 0.15);
        EXPECT_LE(synth::peakMomentaryLoudness(std::vector<float>(100, 0.0f), rate), -70.0);
    }
}

TEST(Loudness, LevellingHitsTheTargetWithPeaksUnderTheCeiling) {
    const double rate = 32000;
    // A tone with sharp clicks on it: levelled up, the clicks must be held down.
    std::vector<float> x = sine(440, 0.05, 4, rate);
    for (size_t i = 0; i < x.size(); i += size_t(rate / 4)) x[i] += 0.4f;
    synth::levelLoop(x, rate, -12.0, 0.9f);
    EXPECT_NEAR(synth::loopLoudness(x, rate), -12.0, 0.1);
    EXPECT_LE(synth::peak(x), 0.9001f);
    // The limiter leaves a quiet loop alone.
    std::vector<float> quiet = sine(440, 0.1, 1, rate), copy = quiet;
    synth::limitLoop(quiet, rate, 0.9f);
    EXPECT_EQ(quiet, copy);
}

TEST(Loudness, TheLowEndFigureSeesABassHeavyMix) {
    const double rate = 22050;
    std::vector<float> flat(size_t(4 * rate));
    synth::Rng rng(5);
    for (float& v : flat) v = 0.1f * rng.bipolar();  // white: more energy per band up high
    std::vector<float> heavy = flat;
    std::vector<float> boom = sine(80, 0.4, 4, rate);
    for (size_t i = 0; i < heavy.size(); ++i) heavy[i] += boom[i];
    EXPECT_LT(synth::lowEndExcessDb(flat, rate), 0.0);
    EXPECT_GT(synth::lowEndExcessDb(heavy, rate), synth::lowEndExcessDb(flat, rate) + 5.0);
}

namespace {
const SoundBank& bank() {
    static const std::shared_ptr<SoundBank> b = SoundBank::synthesise();
    return *b;
}
}  // namespace

// Menu music at the menus' volume and race music at full volume come out at the
// loudness asked for; the race music runs a minute before it repeats, and neither piece
// carries its low end far over the rest.
TEST(Loudness, TheMusicIsLevelledAndNotBassHeavy) {
    const SoundBank::Options o;
    auto menu = bank().clip(sounds::kMainMusic), race = bank().clip(sounds::kGameMusic);
    ASSERT_TRUE(menu && race);
    std::vector<float> m = synth::toFloats(menu->samples), r = synth::toFloats(race->samples);
    const double menuHeard =
        synth::loopLoudness(m, menu->sampleRate) + 20.0 * std::log10(o.menuMusicVolume);
    EXPECT_NEAR(menuHeard, o.musicLufs, 0.3);
    EXPECT_NEAR(synth::loopLoudness(r, race->sampleRate), o.musicLufs, 0.3);
    EXPECT_GE(race->lengthSeconds(), 60.0f);
    EXPECT_LT(synth::lowEndExcessDb(m, menu->sampleRate), 7.0);
    EXPECT_LT(synth::lowEndExcessDb(r, race->sampleRate), 8.0);
}

// The countdown beep and the start signal peak at the loudness asked for, as the race
// plays them (the start signal at its own volume): not far over the music.
TEST(Loudness, TheCountdownAndStartSignalSitInTheMix) {
    const SoundBank::Options o;
    auto beep = bank().clip(sounds::kCountdown), shot = bank().clip(sounds::kShot);
    ASSERT_TRUE(beep && shot);
    EXPECT_NEAR(synth::peakMomentaryLoudness(synth::toFloats(beep->samples), beep->sampleRate),
                o.countdownLufs, 0.2);
    EXPECT_NEAR(synth::peakMomentaryLoudness(synth::toFloats(shot->samples), shot->sampleRate) +
                    20.0 * std::log10(o.shotVolume),
                o.shotLufs, 0.2);
}
