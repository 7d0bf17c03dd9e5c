#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "GlStateSnapshot.h"
#include "GlTestContext.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/RearView.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/ShadowBlob.h"
#include "platform/render/gl/DrawTrace.h"
#include "platform/render/gl/ShaderWarmUp.h"

using namespace lap;
using namespace lap::test;

namespace {

// What a race draws, in small: opaque one- and two-sided meshes, a see-through one, a
// car's ground shadow, and a live mirror with its rear-view camera.
void raceInSmall(Scene& s) {
    addCamera(s, Vec3(0, 1, 0));
    addMesh(s, "Wall", cubeMesh(), flat({0.5f, 0.5f, 0.5f, 1}), {0, 0, 12}, {20, 20, 1});
    Material sign = flat({0, 0, 1, 1});
    sign.doubleSided = true;
    addMesh(s, "Sign", cubeMesh(), sign, {-3, 1, 8});
    addMesh(s, "Checkpoint", cubeMesh(), flat({1, 0, 0, 0.3f}), {0, 1, 6}, {3, 3, 0.2f});
    Material paint{.color = {0.8f, 0.1f, 0.1f, 1}, .surface = SurfaceKind::Paint};
    SceneObject& car = addMesh(s, "Car", cubeMesh(), paint, {2, 0, 7}, {2, 1, 4});
    car.addComponent<ShadowBlob>();
    MeshBuilder glass;
    glass.quadFacing({-1, 1.2f, 3}, {1, 1.2f, 3}, {1, 1.5f, 3}, {-1, 1.5f, 3}, -kForward);
    addMesh(s, "Glass", glass.build("glass"),
            {.color = {1, 1, 1, 1}, .surface = SurfaceKind::Mirror}, Vec3(0));
    SceneObject& rear = s.create("RearView");
    rear.transform().setLocalRotation(glm::angleAxis(glm::pi<float>(), kUp));
    rear.addComponent<RearView>();
}

std::string lines(const std::vector<std::string>& v) {
    std::string out;
    for (const std::string& s : v) out += "\n  " + s;
    return out;
}

}  // namespace

// At each quality level the warm-up draws every combination of program and state the frame
// will draw (the frame after it meets none for the first time), while the picture already
// on the screen and the GL state it found stay exactly as they were.
TEST(ShaderWarmUp, DrawsWhatTheFrameWillDrawWithoutAPixelOrAStateChanged) {
    LAP_REQUIRE_GL();
    ASSERT_TRUE(gl::drawTrace::start());
    // Each level's renderer lives to the end, so no later one is given its GL names.
    std::vector<std::unique_ptr<SceneRenderer>> renderers;
    // The interface's layer: colours multiplied by their alpha, read texel for texel.
    GLuint layer = 0;
    glGenTextures(1, &layer);
    glBindTexture(GL_TEXTURE_2D, layer);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTestWidth, kTestHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    for (int level : {0, 1, 2}) {
        SCOPED_TRACE("level " + std::to_string(level));
        Engine engine;
        engine.quality().setLevel(level);
        engine.registerScene({0, "Race", raceInSmall, {}});
        ASSERT_TRUE(engine.loadSceneNow(0));
        SceneRenderer& renderer = *renderers.emplace_back(std::make_unique<SceneRenderer>());
        std::string error;
        ASSERT_TRUE(renderer.init(&error)) << error;

        // Something on the screen that a stray pixel would change: two colours.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.1f, 0.6f, 0.3f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, kTestWidth / 2, kTestHeight);
        glClearColor(0.9f, 0.2f, 0.7f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        setUnusualGlState(kTestWidth, kTestHeight);
        const RgbaImage before = readFramebuffer(kTestWidth, kTestHeight);
        const GlStateSnapshot state = GlStateSnapshot::take();
        gl::drawTrace::takeFirstDraws();

        renderer.warmUp(engine, kTestWidth, kTestHeight);
        EXPECT_EQ(GlStateSnapshot::take(), state);
        EXPECT_EQ(readFramebuffer(kTestWidth, kTestHeight).pixels, before.pixels);
        EXPECT_FALSE(gl::drawTrace::takeFirstDraws().empty());

        // The frame as the window draws it: a scene in its own target waits for the last
        // pass, which lays the interface's layer over it.
        setUsualGlState(kTestWidth, kTestHeight);
        renderer.deferPresent(true);
        renderer.render(engine, kTestWidth, kTestHeight);
        renderer.present(kTestWidth, kTestHeight, layer);
        EXPECT_GT(renderer.stats().drawCalls, 3);
        if (level > 0) {
            EXPECT_GT(renderer.stats().rearViewDrawCalls, 0);
        }
        std::vector<std::string> missed = gl::drawTrace::takeFirstDraws();
        EXPECT_TRUE(missed.empty()) << "drawn first by the frame:" << lines(missed);
    }
    glDeleteTextures(1, &layer);
}

// The warm-up comes when a screen asks for it, from the second frame shown on (the first
// is shown as soon as it can be); an unhurried one is spread over frames.
TEST(ShaderWarmUp, ComesWhenAskedFromTheSecondFrameAndSpreadsWhenUnhurried) {
    gl::ShaderWarmUp service;
    int seen = 0;
    EXPECT_FALSE(service.takeRequest(seen)) << "nobody asked";
    service.request(true);
    EXPECT_FALSE(service.takeRequest(seen)) << "not in the first frame";
    service.frameShown();
    EXPECT_TRUE(service.takeRequest(seen));
    EXPECT_FALSE(service.takeRequest(seen)) << "taken once";
    EXPECT_EQ(service.budget(), gl::ShaderWarmUp::kSlice);
    service.request(false);
    EXPECT_TRUE(service.takeRequest(seen));
    EXPECT_EQ(service.budget(), gl::ShaderWarmUp::kNoLimit) << "the latest request's pace";

    gl::WarmUpSteps steps("test");
    int ran = 0;
    for (int i = 0; i < 3; ++i) steps.add([&ran] { ++ran; });
    steps.run(std::chrono::milliseconds(1));  // each step is quick: all fit
    EXPECT_EQ(ran, 3);
    EXPECT_TRUE(steps.empty());
    // Steps that each take longer than the budget (they wait for the clock to pass it).
    for (int i = 0; i < 3; ++i)
        steps.add([&ran] {
            ++ran;
            const auto start = std::chrono::steady_clock::now();
            while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(1)) {
            }
        });
    steps.run(std::chrono::milliseconds(1));
    EXPECT_EQ(ran, 4) << "one step past the budget, then the next frame";
    steps.run(gl::ShaderWarmUp::kNoLimit);
    EXPECT_EQ(ran, 6);
    EXPECT_TRUE(steps.empty());
}
