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
// "HIGHT" and "ULTRA" keep theirs whole.
TEST(QualityProfile, OutOfRangeLevelsClampAndSoftwareGlDropsMultisampling) {
    EXPECT_EQ(qualityProfile(-3).level, 0);
    EXPECT_EQ(qualityProfile(7).level, 2);
    EXPECT_EQ(qualityProfile(7).shadowMapSize, qualityProfile(2).shadowMapSize);
    for (int level = 0; level < 3; ++level) {
        QualityProfile s = qualityProfile(level, true);
        EXPECT_EQ(s.msaaSamples, 0) << level;
        EXPECT_EQ(s.renderScale, level == 0 ? kSoftwareMediumScale : 1.0f) << level;
        EXPECT_EQ(s.shadowMapSize, qualityProfile(level).shadowMapSize) << level;
    }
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
