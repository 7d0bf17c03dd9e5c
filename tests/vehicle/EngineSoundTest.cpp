/*
 * Checks the arithmetic that turns a wheel's speed into the volume and pitch of sixteen engine
 * sound layers, with no car and no audio. The speed is first rounded and clamped; engineLayer then
 * places it against a layer's minimum, normal and maximum. Between normal and maximum a layer has
 * full volume and a rising pitch; below that band it fades in and above it fades out. The mix
 * helper evaluates the sixteen layers at one speed, and the tests probe reference speeds, band
 * edges and the layers with rules of their own.
 */
#include <gtest/gtest.h>

#include "vehicle/EngineSound.h"
#include "vehicle/WheelSpeed.h"

using namespace lap;

namespace {

struct Mix {
    float volume[16], pitch[16];
    bool kept[16];
};

Mix mix(float rpm) {
    Mix m{};
    for (int i = 0; i < 16; ++i) {
        LayerSetting s =
            engineLayer(i, rpm, EngineSoundTables::initialMin(), EngineSoundTables::initialNormal(),
                        EngineSoundTables::initialMax(), EngineSoundTables::initialPitching(), 4);
        m.volume[i] = s.volume;
        m.pitch[i] = s.pitch;
        m.kept[i] = s.keepVolume;
    }
    return m;
}

bool audible(float v) {
    return v > 0;
}

}  // namespace

TEST(WheelSpeed, RoundsHalvesToEvenAndClampsTo700) {
    struct Case {
        float in, out;
    };
    // Ties go to the even neighbour: 2.5 becomes 2, while 3.5 becomes 4. 699.5 rounds up to 700,
    // exactly the limit, and 912 is cut down to it.
    for (Case c : {Case{2.5f, 2},
                   {3.5f, 4},
                   {-2.5f, -2},
                   {-3.5f, -4},
                   {2.4f, 2},
                   {2.6f, 3},
                   {0.5f, 0},
                   {-0.5f, 0},
                   {699.5f, 700},
                   {912, 700},
                   {-912, -700},
                   {0, 0}}) {
        // A zero rounded from -0.5 may carry a minus sign; the comparison treats it as equal to 0.
        EXPECT_EQ(wheelRpmFromRotation(c.in), c.out) << c.in;
    }
    EXPECT_EQ(roundHalfEven(1.5f), 2.0f);
    EXPECT_EQ(roundHalfEven(-1.5f), -2.0f);
    // From 8388608 upward a float has no fractional bits, so the value must come back as it went
    // in. Adding a half first could move it to a neighbour.
    EXPECT_EQ(roundHalfEven(8388609.0f), 8388609.0f);  // beyond the fractions
}

TEST(EngineSound, LayersAtTheReferenceSpeeds) {
    {
        Mix m = mix(0);
        EXPECT_EQ(m.volume[0], 1.0f);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(m.pitch[i], 1.0f) << i;
            if (i > 0) {
                EXPECT_EQ(m.volume[i], 0.0f) << i;
            }
        }
    }
    {
        Mix m = mix(100);  // layer 1 in its full band
        EXPECT_EQ(m.volume[1], 1.0f);
        // The pitch climbs with the place in the band from 93 to 136: 100 is 7 of 43 above normal,
        // so a pitching of 0.12 adds about 0.02.
        EXPECT_NEAR(m.pitch[1], 1 + 7 * 0.12f / 43, 1e-6f);
        for (int i = 2; i < 16; ++i) EXPECT_FALSE(audible(m.volume[i])) << i;
    }
    {
        Mix m = mix(150);  // layer 1 faded out past zero, layer 2 fading in
        // 150 lies 14 above layer 1's maximum of 136, more than the fade-out span of 11.725, so
        // the volume is about -0.19. It is not clamped at zero here, which is why audible() asks
        // for more than zero.
        EXPECT_NEAR(m.volume[1], 1 - 14 / 11.725f, 1e-5f);
        EXPECT_FALSE(audible(m.volume[1]));
        EXPECT_EQ(m.pitch[1], 1.0f);
        // Layer 2 fades in over the 43.9 up to its normal speed of 155.9; 150 is 38 into that, a
        // volume of about 0.87.
        EXPECT_NEAR(m.volume[2], 38 / 43.9f, 1e-5f);
        EXPECT_NEAR(m.pitch[2], 0.984f, 1e-3f);
        for (int i = 3; i < 16; ++i) EXPECT_FALSE(audible(m.volume[i])) << i;
    }
    {
        Mix m = mix(700);
        EXPECT_EQ(m.volume[0], 1.0f);
        EXPECT_EQ(m.volume[12], 1.0f);
        EXPECT_NEAR(m.pitch[12], 1.041f, 1e-3f);
        EXPECT_NEAR(m.volume[13], 0.197f, 1e-3f);
        EXPECT_NEAR(m.pitch[13], 0.952f, 1e-3f);
        EXPECT_EQ(m.volume[14], 0.0f);
        EXPECT_EQ(m.volume[15], 0.0f);
        for (int i = 1; i < 12; ++i) EXPECT_FALSE(audible(m.volume[i])) << i;
    }
}

TEST(EngineSound, LayerTenWaitsForTheUpperHalfOfItsFadeIn) {
    EXPECT_NEAR(mix(560.35f).volume[10], 0.0f, 1e-5f);
    EXPECT_EQ(mix(582.3f).volume[10], 1.0f);
    // Halfway between 560.35, where the volume is 0, and 582.3, where it is 1.
    EXPECT_NEAR(mix(571.325f).volume[10], 0.5f, 1e-4f);
    EXPECT_LT(mix(545.0f).volume[10], 0.0f);  // below the middle: negative, heard as silence
    // Its pitch follows the common fade-in rule.
    EXPECT_NEAR(mix(560.35f).pitch[10], 0.97f, 1e-4f);
}

TEST(EngineSound, TheTablesHoldTheTunedValues) {
    struct Row {
        size_t layer;
        float min, normal, max, pitching;
    } rows[] = {{1, 75, 93, 136, 0.12f},
                {4, 222.4f, 267, 294.3f, 0.11f},
                {9, 483.3f, 519.4f, 562.5f, 0.06f},
                {14, 741.9f, 778.8f, 806, 0.06f},
                {15, 790, 826.1f, 2000, 0.06f}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.layer);
        EXPECT_EQ(EngineSoundTables::initialMin()[r.layer], r.min);
        EXPECT_EQ(EngineSoundTables::initialNormal()[r.layer], r.normal);
        EXPECT_EQ(EngineSoundTables::initialMax()[r.layer], r.max);
        EXPECT_EQ(EngineSoundTables::initialPitching()[r.layer], r.pitching);
    }
}

TEST(EngineSound, BandEdgesTakeTheFullBandRule) {
    auto normal = EngineSoundTables::initialNormal(), max = EngineSoundTables::initialMax();
    auto p = EngineSoundTables::initialPitching();
    // Layers 0 and 15 are left out because the common rule does not fit them: layer 0 plays at
    // full volume even at rest, and layer 15 keeps its volume above its band.
    for (int i = 1; i < 15; ++i) {
        SCOPED_TRACE(i);
        Mix atNormal = mix(normal[size_t(i)]);
        EXPECT_EQ(atNormal.volume[i], 1.0f);
        EXPECT_EQ(atNormal.pitch[i], 1.0f);
        Mix atMax = mix(max[size_t(i)]);
        EXPECT_EQ(atMax.volume[i], 1.0f);
        EXPECT_NEAR(atMax.pitch[i], 1 + p[size_t(i)], 1e-5f);
        Mix above = mix(max[size_t(i)] + 0.01f);
        EXPECT_EQ(above.pitch[i], 1.0f);
        EXPECT_LT(above.volume[i], 1.0f);
        EXPECT_GT(above.volume[i], 0.99f);
    }
}

TEST(EngineSound, LayerFifteenHasAWiderSpanAndKeepsItsVolumeAboveItsBand) {
    Mix top = mix(2000);
    EXPECT_EQ(top.volume[15], 1.0f);
    // The pitch rises by 0.16 here, although the table gives this layer 0.06.
    EXPECT_NEAR(top.pitch[15], 1.16f, 1e-5f);
    Mix above = mix(2001);
    // Above the band the layer raises a flag instead of naming a volume, so the flag is what gets
    // checked.
    EXPECT_TRUE(above.kept[15]);
    EXPECT_EQ(above.pitch[15], 1.0f);
    for (int i = 0; i < 15; ++i) EXPECT_FALSE(above.kept[i]);
}
