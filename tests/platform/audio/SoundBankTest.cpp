#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/SoundBank.h"
#include "platform/audio/synth/Analysis.h"
#include "platform/audio/synth/SynthKit.h"
#include "platform/core/Require.h"

using namespace lap;

namespace {

const SoundBank& bank() {
    static const std::shared_ptr<SoundBank> b = SoundBank::synthesise();
    return *b;
}

// How the step from the last sample back to the first compares with the largest step
// inside the clip: a click at the loop point stands far above every other step.
double seamRatio(const std::vector<float>& x) {
    float largest = 0;
    for (size_t i = 0; i + 1 < x.size(); ++i)
        largest = std::max(largest, std::abs(x[i + 1] - x[i]));
    return std::abs(x.front() - x.back()) / largest;
}

std::vector<std::string> loopNames() {
    std::vector<std::string> n;
    for (int i = 0; i < sounds::kEngineLayerCount; ++i) n.push_back(sounds::engineLayer(i));
    for (auto s : {sounds::kRalenti, sounds::kMaxSpeed, sounds::kMainMusic, sounds::kGameMusic})
        n.emplace_back(s);
    return n;
}

}  // namespace

TEST(SoundBank, HasEveryClipByNameWithoutClipping) {
    std::vector<std::string> expected = loopNames();
    expected.emplace_back(sounds::kCountdown);
    expected.emplace_back(sounds::kShot);
    for (const std::string& name : expected) {
        SCOPED_TRACE(name);
        AudioClipPtr c = bank().clip(name);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c, bank().clip(name));  // the same object every time
        EXPECT_GT(c->lengthSeconds(), 0.2f);
        std::vector<float> x = synth::toFloats(c->samples);
        EXPECT_LT(synth::peak(x), 0.99f);
        EXPECT_GT(synth::rms(x), 0.01);
    }
    EXPECT_EQ(bank().names().size(), expected.size());
    EXPECT_EQ(bank().clip("engine_16"), nullptr);
    EXPECT_THROW(bank().require("engine_16"), MissingCollaborator);
}

TEST(SoundBank, LoopsJoinWithoutAClickAndOneShotsStartAndEndSilent) {
    for (const std::string& name : loopNames()) {
        SCOPED_TRACE(name);
        EXPECT_LT(seamRatio(synth::toFloats(bank().clip(name)->samples)), 0.5);
    }
    // The measure does catch a click: a sine cut in the middle of a period.
    std::vector<float> cut(44100);
    for (size_t i = 0; i < cut.size(); ++i)
        cut[i] = 0.5f * synth::sinTurns(441.7 * double(i) / 44100);
    EXPECT_GT(seamRatio(cut), 5.0);

    for (auto name : {sounds::kCountdown, sounds::kShot}) {
        SCOPED_TRACE(std::string(name));
        const auto& s = bank().clip(name)->samples;
        EXPECT_LE(std::abs(s.front()), 64);
        EXPECT_LE(std::abs(s.back()), 64);
    }
    auto beep = bank().clip(sounds::kCountdown);
    EXPECT_NEAR(synth::fundamentalHz(synth::toFloats(beep->samples), beep->sampleRate, 200, 2000),
                880, 9);
}

TEST(SoundBank, EngineLayersRiseInPitchAndMatchTheirNeighbours) {
    const auto& firing = SoundBank::engineLayerFiringHz();
    double previousHz = 0, previousLoudness = 0, previousCentroid = 0;
    for (int i = 0; i < sounds::kEngineLayerCount; ++i) {
        SCOPED_TRACE(sounds::engineLayer(i));
        AudioClipPtr c = bank().clip(sounds::engineLayer(i));
        std::vector<float> x = synth::toFloats(c->samples);
        std::vector<float> excerpt(x.begin(),
                                   x.begin() + c->sampleRate / 2);  // half a second is plenty
        double hz = synth::fundamentalHz(excerpt, c->sampleRate, 20, 400);
        // The firing rate of a four-cylinder at the band's speed, within the loop's rounding.
        EXPECT_NEAR(hz, firing[size_t(i)], firing[size_t(i)] * 0.03);
        EXPECT_GT(hz, previousHz * 1.04);
        previousHz = hz;

        double loudness = 20 * std::log10(synth::weightedRms(x, c->sampleRate));
        double centroid = synth::spectralCentroid(x, c->sampleRate);
        if (i >= 2) {  // layer 0, the idle base under everything, is meant to be quieter
            EXPECT_NEAR(loudness, previousLoudness, 1.0);
            EXPECT_NEAR(centroid / previousCentroid, 1.0, 0.15);
        }
        previousLoudness = loudness;
        previousCentroid = centroid;
    }
}

// Made after start-up, the race music is handed out at once with its exact length, and
// once made it holds the same samples as when the bank makes it before returning.
TEST(SoundBank, RaceMusicMadeLaterIsTheSameClip) {
    SoundBank::Options later;
    later.raceMusicLater = true;
    const std::shared_ptr<SoundBank> late = SoundBank::synthesise(later);
    AudioClipPtr now = bank().clip(sounds::kGameMusic), music = late->clip(sounds::kGameMusic);
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music, late->clip(sounds::kGameMusic));
    EXPECT_EQ(music->frames(), now->samples.size());
    EXPECT_EQ(music->lengthSeconds(), now->lengthSeconds());
    EXPECT_EQ(late->names(), bank().names());
    late->waitUntilMade();
    EXPECT_TRUE(music->samplesReady());
    EXPECT_EQ(music->samples, now->samples);
    EXPECT_EQ(late->clip(sounds::kMainMusic)->samples, bank().clip(sounds::kMainMusic)->samples);
}

// Without a sound output the bank makes nothing, but every source must still loop and end
// exactly where it would: the same clips, rates and lengths to the sample, at other rates too.
TEST(SoundBank, AMuteBankHasTheSameClipsRatesAndLengthsWithoutSamples) {
    SoundBank::Options rates;
    rates.engineRate = 11025;
    rates.effectRate = 44100;
    rates.musicRate = 22050;
    for (SoundBank::Options o : {SoundBank::Options{}, rates}) {
        const std::shared_ptr<SoundBank> full = SoundBank::synthesise(o);
        o.synthesise = false;
        const std::shared_ptr<SoundBank> mute = SoundBank::synthesise(o);
        ASSERT_EQ(mute->names(), full->names());
        for (const std::string& name : full->names()) {
            SCOPED_TRACE(name);
            AudioClipPtr a = full->clip(name), b = mute->clip(name);
            EXPECT_EQ(b->name, a->name);
            EXPECT_EQ(b->sampleRate, a->sampleRate);
            EXPECT_EQ(b->frames(), a->samples.size());
            EXPECT_EQ(b->lengthSeconds(), a->lengthSeconds());
            EXPECT_TRUE(b->samples.empty());
        }
    }
}
