#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../render/GlStateSnapshot.h"
#include "GlTestContext.h"
#include "UiTestScene.h"
#include "platform/render/gl/DrawTrace.h"
#include "platform/ui/UiRenderer.h"

using namespace lap;
using namespace lap::uitest;
using lap::gltest::GlTestContext;

namespace {

TexturePtr picture(int w, int h, bool repeat) {
    auto t = std::make_shared<Texture>();
    t->width = w;
    t->height = h;
    t->repeat = repeat;
    t->revision = 1;
    t->rgba.resize(size_t(w * h * 4));
    for (size_t i = 0; i < t->rgba.size(); ++i) t->rgba[i] = (unsigned char)(i * 37 % 251);
    return t;
}

// Panels, text, and pictures of both kinds of side, repeating and not, drawn the way
// the interface draws them.
void interfaceInSmall(Engine& engine) {
    SceneObject& cv = canvas(engine);
    rect(engine, cv, "Panel", {0, 0}, {0, 0}, {40, 40}, {300, 120}).addComponent<Image>().color = {
        0.1f, 0.2f, 0.8f, 0.6f};
    Text& label =
        rect(engine, cv, "Label", {0, 0}, {0, 0}, {60, 60}, {260, 80}).addComponent<Text>();
    label.text = "LAP 2/3";
    const TexturePtr pictures[] = {picture(64, 64, false), picture(50, 30, false),
                                   picture(32, 32, true), picture(48, 20, true)};
    float x = 400;
    for (const TexturePtr& t : pictures) {
        rect(engine, cv, "Picture", {0, 0}, {0, 0}, {x, 300}, {40, 40})
            .addComponent<RawImage>()
            .texture = t;
        x += 60;
    }
}

}  // namespace

// Warmed up before its first frame, the interface's first frame meets no combination of
// program and state for the first time; the warm-up changes no pixel of the screen and
// leaves the GL state as it was, and the frame after it looks the same as without it.
TEST(UiRendererGl, AWarmUpDrawsWhatTheInterfaceWillDrawWithoutChangingTheScreen) {
    GlTestContext& gl = GlTestContext::get();
    if (!gl.available()) GTEST_SKIP() << "no GL context: " << gl.why();
    ASSERT_TRUE(gl::drawTrace::start());
    constexpr int kW = 800, kH = 450;
    Engine engine;
    interfaceInSmall(engine);

    UiRenderer plain;
    ASSERT_TRUE(plain.init());
    gl.begin(kW, kH, 0.3f, 0.3f, 0.3f);
    plain.draw(engine, kW, kH);
    const std::vector<unsigned char> unwarmed = gl.pixels();
    plain.shutdown();

    UiRenderer warmed;
    ASSERT_TRUE(warmed.init());
    gl.begin(kW, kH, 0.3f, 0.3f, 0.3f);
    test::setUnusualGlState(kW, kH);
    const std::vector<unsigned char> before = gl.pixels();
    const test::GlStateSnapshot state = test::GlStateSnapshot::take();
    gl::drawTrace::takeFirstDraws();
    warmed.warmUp(kW, kH);
    EXPECT_EQ(test::GlStateSnapshot::take(), state);
    EXPECT_EQ(gl.pixels(), before);
    EXPECT_FALSE(gl::drawTrace::takeFirstDraws().empty());

    test::setUsualGlState(kW, kH);
    warmed.draw(engine, kW, kH);
    std::vector<std::string> missed = gl::drawTrace::takeFirstDraws();
    std::string list;
    for (const std::string& m : missed) list += "\n  " + m;
    EXPECT_TRUE(missed.empty()) << "drawn first by the frame:" << list;
    EXPECT_GT(warmed.lastFrame().drawCalls, 3);
    EXPECT_EQ(gl.pixels(), unwarmed);
    warmed.shutdown();
}
