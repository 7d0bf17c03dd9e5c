/*
 * Checks a component that scrolls a RawImage by writing game time multiplied by a speed per axis
 * into the offset of its uvRect. Each test runs headless frames and compares the rectangle
 * afterwards. Because the offset comes from the shared clock and not from a per-tile sum, pausing
 * time holds it still and tiles of equal speed agree.
 */
#include <gtest/gtest.h>

#include "hud/ScrollTile.h"
#include "platform/core/Engine.h"
#include "platform/core/HeadlessHost.h"
#include "platform/core/Log.h"
#include "platform/ui/Ui.h"

using namespace lap;

namespace {
RawImage& tile(Engine& e, const char* name, float sx, float sy) {
    SceneObject& o = e.createObject(name);
    auto& raw = o.addComponent<RawImage>();
    auto& s = o.addComponent<ScrollTile>();
    s.scrollX = sx;
    s.scrollY = sy;
    return raw;
}
}  // namespace

TEST(ScrollTile, OffsetFollowsGameTimeAndHoldsStillWhilePaused) {
    Engine engine;
    HeadlessHost host(engine);
    RawImage& raw = tile(engine, "Background", 0.5f, 0.25f);
    host.runFrames(60);
    // Sixty frames make one second, so the offset should be about (0.5, 0.25).
    float t = engine.time().time();
    EXPECT_NEAR(t, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(raw.uvRect.x, t * 0.5f);
    EXPECT_FLOAT_EQ(raw.uvRect.y, t * 0.25f);
    EXPECT_EQ(raw.uvRect.z, 1);
    EXPECT_EQ(raw.uvRect.w, 1);
    engine.time().setTimeScale(0);
    Vec4 paused = raw.uvRect;
    host.runFrames(30);
    EXPECT_EQ(raw.uvRect, paused);
    engine.time().setTimeScale(1);
    host.frame();  // resumes from the same place
    EXPECT_NEAR(raw.uvRect.x, paused.x + 0.5f / 60, 1e-5f);
}

TEST(ScrollTile, ZeroSpeedsKeepTheWholeTextureAndLateComersShowTheSameOffset) {
    Engine engine;
    HeadlessHost host(engine);
    RawImage& still = tile(engine, "Still", 0, 0);
    RawImage& early = tile(engine, "Early", 0.5f, 0.5f);
    // A wrong offset and size are set first, so the final (0, 0, 1, 1) proves that the whole
    // rectangle is rewritten even at speed zero.
    still.uvRect = {0.3f, 0.3f, 2, 2};
    host.runFrames(45);
    RawImage& late = tile(engine, "Late", 0.5f, 0.5f);
    // By now 47 frames have run, so both moving tiles stand near 47 / 60 * 0.5 = 0.39, although
    // the late one has seen just two of them.
    host.runFrames(2);
    EXPECT_EQ(still.uvRect, Vec4(0, 0, 1, 1));
    EXPECT_EQ(late.uvRect, early.uvRect);
    EXPECT_GT(early.uvRect.x, 0.3f);
}

TEST(ScrollTile, WithoutARawImageEachFrameStopsWithAnError) {
    Engine engine;
    HeadlessHost host(engine);
    SceneObject& o = engine.createObject("Lonely");
    o.addComponent<ScrollTile>();
    int errors = 0;
    // The sink captures the local counter by reference, so it has to be removed before the test
    // returns.
    int sink = log::addSink([&](log::Level l, std::string_view m) {
        if (l == log::Level::Error && m.find("RawImage") != std::string_view::npos) ++errors;
    });
    host.runFrames(2);
    log::removeSink(sink);
    EXPECT_EQ(errors, 1) << "the same failure in a row is logged once, then counted";
    // Adding the image later: the next frame works.
    auto& raw = o.addComponent<RawImage>();
    host.frame();
    EXPECT_GT(raw.uvRect.x, 0);
}
