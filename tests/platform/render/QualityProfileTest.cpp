#include <gtest/gtest.h>

#include "platform/render/QualityProfile.h"

using namespace lap;

// The three levels are the menu's "MEDIUM", "HIGHT" and "ULTRA": each one up must cost more
// and show more, never less.
TEST(QualityProfile, EachLevelUpCostsAndShowsMore) {
    QualityProfile m = qualityProfile(0), h = qualityProfile(1), u = qualityProfile(2);
    EXPECT_EQ(m.shadowMapSize, 0);
    EXPECT_GT(h.shadowMapSize, 0);
    EXPECT_GT(u.shadowMapSize, h.shadowMapSize);
    EXPECT_GT(u.shadowTaps, h.shadowTaps);
    EXPECT_GT(u.shadowDistance, h.shadowDistance);
    EXPECT_LT(m.drawDistance, h.drawDistance);
    EXPECT_LT(h.drawDistance, u.drawDistance);
    EXPECT_LT(m.renderScale, h.renderScale);
    EXPECT_LE(h.msaaSamples, u.msaaSamples);
    EXPECT_GT(u.msaaSamples, 0);
    EXPECT_FALSE(m.clouds);
    EXPECT_TRUE(u.clouds);
}

// On a software renderer multisampling goes; "MEDIUM" draws its scene at a smaller size,
// "HIGHT" and "ULTRA" keep theirs whole; the mirror shows less far, less often.
TEST(QualityProfile, OutOfRangeLevelsClampAndSoftwareGlDropsMultisamplingAndFarMirrorView) {
    EXPECT_EQ(qualityProfile(-3).level, 0);
    EXPECT_EQ(qualityProfile(7).level, 2);
    EXPECT_EQ(qualityProfile(7).shadowMapSize, qualityProfile(2).shadowMapSize);
    for (int level = 0; level < 3; ++level) {
        QualityProfile s = qualityProfile(level, true);
        EXPECT_EQ(s.msaaSamples, 0) << level;
        EXPECT_EQ(s.renderScale, level == 0 ? kSoftwareMediumScale : 1.0f) << level;
        EXPECT_EQ(s.shadowMapSize, qualityProfile(level).shadowMapSize) << level;
        // The mirror stays live where the level has one, nearer and drawn less often.
        EXPECT_EQ(s.rearViewHeight, qualityProfile(level).rearViewHeight) << level;
        EXPECT_LT(s.rearViewRange, qualityProfile(level).rearViewRange) << level;
        EXPECT_GT(s.rearViewEvery, 1) << level;
    }
    // A graphics card draws the mirror every frame.
    EXPECT_EQ(qualityProfile(2).rearViewEvery, 1);
    EXPECT_LT(kSoftwareMediumScale, qualityProfile(0).renderScale);
    EXPECT_GE(kSoftwareMediumScale, 0.5f);
}

TEST(QualityProfile, RenderSizeFollowsTheScaleAndNeverVanishes) {
    QualityProfile q;
    q.renderScale = 0.75f;
    int w = 0, h = 0;
    scaledRenderSize(q, 1280, 720, w, h);
    EXPECT_EQ(w, 960);
    EXPECT_EQ(h, 540);
    scaledRenderSize(q, 1, 1, w, h);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
}

// Frames fed a window at a time: long ones step the scale down to the floor and no further,
// roomy ones bring it back to the level's own scale (after two windows) and no further, and
// frames near the budget or a lone long frame move nothing.
TEST(DynamicScale, FollowsLongAndRoomyFramesWithinItsBounds) {
    const double budget = 1000.0 / 60.0;
    auto feed = [](DynamicScale& d, int windows, double ms, float ceiling) {
        float s = 0;
        for (int i = 0; i < windows * DynamicScale::kWindow; ++i) s = d.next(ms, ceiling);
        return s;
    };
    struct Case {
        const char* what;
        int windows;
        double ms;
        float ceiling, want;
    };
    DynamicScale d(budget);
    const Case steps[] = {
        {"one slow window: one step down", 1, 40.0, 1.0f, 0.875f},
        {"slow frames reach the floor", 8, 40.0, 1.0f, DynamicScale::kFloor},
        {"and stay there", 4, 90.0, 1.0f, DynamicScale::kFloor},
        {"one roomy window is not enough", 1, 5.0, 1.0f, DynamicScale::kFloor},
        {"a second one steps up", 1, 5.0, 1.0f, DynamicScale::kFloor + DynamicScale::kStep},
        {"near the budget nothing moves", 6, budget, 1.0f, 0.625f},
        {"roomy frames climb to the ceiling", 20, 5.0, 0.75f, 0.75f},
        {"a lower level scale caps it at once", 1, budget, 0.5f, 0.5f},
    };
    for (const Case& c : steps)
        EXPECT_FLOAT_EQ(feed(d, c.windows, c.ms, c.ceiling), c.want) << c.what;

    DynamicScale spiky(budget);
    float s = 1.0f;
    for (int i = 0; i < 4 * DynamicScale::kWindow; ++i)
        s = spiky.next(i % 10 == 0 ? 150.0 : 12.0, 1.0f);
    EXPECT_FLOAT_EQ(s, 1.0f) << "one long frame in ten moves nothing";
    spiky.next(40.0, 1.0f);
    spiky.reset();
    EXPECT_FLOAT_EQ(spiky.scale(1.0f), 1.0f);
}
