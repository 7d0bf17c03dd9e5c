/*
 * Runs the window host on a hidden window and checks what a run leaves behind: the order of its
 * hook calls, its return value and statistics, the screenshot's pixels and the engine's state. The
 * fixture loads a scene with one red cube and a probe, whose fields a test sets before the run;
 * the probe then acts from inside the frame loop by pushing SDL events or quitting. Hooks reach
 * the host as an engine service and options as an argument, so both are filled in before
 * runWindowed is called.
 */
#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>
#include <string>
#include <vector>

#include "GlTestContext.h"
#include "platform/core/Engine.h"
#include "platform/render/WindowHost.h"

using namespace lap;
using namespace lap::test;

namespace {

// Pushes a user event in its first frame and quits the game at `quitAt`, if set.
struct HostProbe : Cloneable<HostProbe> {
    // Raised before it is compared, so the first update is frame 1. Nothing here resets it: a
    // further run on the same probe goes on counting and does not push the first-frame event
    // again.
    int frames = 0;
    // 0 means the probe never quits, so something else, such as maxFrames or the screenshot frame,
    // has to end the run.
    int quitAt = 0;
    bool pushQuitEvent = false;
    int f11Presses = 0;  // F11 goes down in each of the first frames
    void update() override {
        ++frames;
        if (frames <= f11Presses) {
            // Zero-initialised, so the repeat flag stays 0 and the event reads as a fresh press
            // rather than a held key.
            SDL_Event key{};
            key.type = SDL_KEYDOWN;
            key.key.keysym.sym = SDLK_F11;
            key.key.keysym.scancode = SDL_SCANCODE_F11;
            SDL_PushEvent(&key);
        }
        if (frames == 1) {
            SDL_Event e{};
            // SDL_QUIT is what SDL sends when the window is closed; the plain user event only has
            // to arrive at the listeners.
            e.type = pushQuitEvent ? SDL_QUIT : SDL_USEREVENT;
            SDL_PushEvent(&e);
        }
        if (quitAt && frames == quitAt) engine().quit();
    }
};

// Holds what the tests share. An option set by a test stays set for its later runs, while each
// test gets a new fixture and so starts from the values in SetUp.
class WindowHostFixture : public ::testing::Test {
protected:
    void SetUp() override {
        LAP_REQUIRE_GL();  // also picks the offscreen video driver
        engine.registerScene({0,
                              "Host",
                              [this](Scene& s) {
                                  addCamera(s, Vec3(0));
                                  // On the camera's axis, so the cube covers the middle pixel that
                                  // the picture checks read.
                                  addMesh(s, "Cube", cubeMesh(), flat({1, 0, 0, 1}), {0, 0, 5});
                                  // The scene owns the probe. The pointer is filled in when the
                                  // scene is built, which loadSceneNow does below, so it must not
                                  // be used before that.
                                  probe = &s.create("Probe").addComponent<HostProbe>();
                              },
                              {}});
        ASSERT_TRUE(engine.loadSceneNow(0));
        hooks = std::make_shared<WindowHooks>();
        // The fixture keeps its own share of the hooks, so a test can still add listeners and
        // passes after the engine has them.
        engine.setService(hooks);
        options.visible = false;
        options.vsync = false;
        options.width = kTestWidth;
        options.height = kTestHeight;
    }
    void TearDown() override {
        // A run may leave another GL context current, so the shared one is made current again for
        // the tests that follow. gtest calls TearDown after a skipped SetUp too, when there may be
        // no context at all.
        if (glTestContext()) glTestContext()->makeCurrent();
    }

    Engine engine;
    HostProbe* probe = nullptr;
    std::shared_ptr<WindowHooks> hooks;
    WindowHostOptions options;
    std::vector<std::string> calls;
};

}  // namespace

// The order the others rely on: GL set-up before anything is drawn, the scene, then every
// overlay pass with the framebuffer size, the screenshot, and GL tear-down last.
TEST_F(WindowHostFixture, RunsTheFramesWithEventsOverlaysAndAScreenshot) {
    std::string path = (std::filesystem::temp_directory_path() / "lapline-host-shot.png").string();
    // A picture left by an earlier run would otherwise pass for this one's.
    std::filesystem::remove(path);
    options.screenshotPath = path;
    options.screenshotFrame = 3;
    int userEvents = 0;
    hooks->addEventListener([&](const SDL_Event& e) {
        if (e.type == SDL_USEREVENT) ++userEvents;
    });
    hooks->addGlLifecycle([&] { calls.push_back("ready"); }, [&] { calls.push_back("shutdown"); });
    int removed = hooks->addOverlayPass([&](int, int) { calls.push_back("removed pass"); });
    hooks->remove(removed);
    hooks->addOverlayPass([&](int w, int h) {
        calls.push_back("overlay " + std::to_string(w) + "x" + std::to_string(h));
    });

    WindowRunStats stats;
    ASSERT_EQ(runWindowed(engine, options, &stats), 0);
    EXPECT_EQ(stats.frames, 3);
    EXPECT_TRUE(stats.screenshotWritten);
    EXPECT_GT(stats.startToFirstFrameMs, 0.0);
    EXPECT_EQ(userEvents, 1);
    std::string size = std::to_string(kTestWidth) + "x" + std::to_string(kTestHeight);
    // Comparing the whole list checks order and number together: one set-up, one overlay call for
    // each of the three frames, one tear-down, and no trace of the removed pass.
    std::vector<std::string> want = {"ready", "overlay " + size, "overlay " + size,
                                     "overlay " + size, "shutdown"};
    EXPECT_EQ(calls, want);
    // A screenshot run steps exactly 1/60 s a frame, as the headless host does.
    EXPECT_EQ(engine.time().unscaledMicros(), 50'000);

    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(w, kTestWidth);
    EXPECT_EQ(h, kTestHeight);
    // The 4 given to stbi_load forces four bytes a pixel whatever the file holds. In a 4 by 4
    // picture the middle pixel would start at byte (2 * 4 + 2) * 4 = 40.
    const unsigned char* c = data + (size_t(h / 2) * size_t(w) + size_t(w / 2)) * 4;
    EXPECT_TRUE(near({c[0], c[1], c[2]}, {255, 0, 0}));
    stbi_image_free(data);
    std::filesystem::remove(path);
}

// Under a cover the first frame shows only what the overlays draw (here none: the cleared
// window); the scene, the red cube in the middle, is drawn from the second frame on. The
// game's level for the run is in force before the first frame is drawn.
TEST_F(WindowHostFixture, ACoveredFirstFrameLeavesTheSceneForTheNext) {
    std::string path = (std::filesystem::temp_directory_path() / "lapline-host-cover.png").string();
    // Makes one run that takes its screenshot at the given frame and returns the middle pixel.
    // Without a picture it returns -1 in each channel, which no real colour matches.
    auto centre = [&](int frame, bool covered) {
        std::filesystem::remove(path);
        options.screenshotPath = path;
        options.screenshotFrame = frame;
        int coveredAsked = 0;
        options.sceneCovered = [&] {
            ++coveredAsked;
            return covered;
        };
        int levelAtDraw = -1;
        options.beforeDraw = [&] {
            // -1 marks the first call, so the level is set once and then only read back. If the
            // hook were never called, -1 would remain and fail the check below.
            if (levelAtDraw < 0) engine.quality().setLevel(0);
            levelAtDraw = engine.quality().level();
        };
        // The run before left the level at 0, which would hide a hook that did nothing.
        engine.quality().setLevel(2);
        EXPECT_EQ(runWindowed(engine, options), 0);
        // Holds for the two-frame run as well: the question is put once a run, not once a frame.
        EXPECT_EQ(coveredAsked, 1);
        EXPECT_EQ(levelAtDraw, 0);
        int w = 0, h = 0, n = 0;
        unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
        Rgb c{-1, -1, -1};
        if (data) {
            const unsigned char* p = data + (size_t(h / 2) * size_t(w) + size_t(w / 2)) * 4;
            c = {p[0], p[1], p[2]};
            stbi_image_free(data);
        }
        std::filesystem::remove(path);
        return c;
    };
    EXPECT_TRUE(near(centre(1, true), {13, 15, 20})) << "the cleared window";
    EXPECT_TRUE(near(centre(2, true), {255, 0, 0}));
    EXPECT_TRUE(near(centre(1, false), {255, 0, 0}));
}

TEST_F(WindowHostFixture, TheRunEndsWhenTheGameQuitsOrTheWindowCloses) {
    probe->quitAt = 2;
    WindowRunStats stats;
    EXPECT_EQ(runWindowed(engine, options, &stats), 0);
    EXPECT_EQ(stats.frames, 2);

    Engine other;
    HostProbe* p = nullptr;
    other.registerScene({0,
                         "Close",
                         [&](Scene& s) {
                             addCamera(s, Vec3(0));
                             p = &s.create("Probe").addComponent<HostProbe>();
                             p->pushQuitEvent = true;
                         },
                         {}});
    ASSERT_TRUE(other.loadSceneNow(0));
    // If the close event were missed, the run would stop here with a wrong frame count instead of
    // going on for ever.
    options.maxFrames = 50;
    EXPECT_EQ(runWindowed(other, options, &stats), 0);
    EXPECT_EQ(stats.frames, 1) << "the close event of frame 1 ends the run before frame 2";
}

TEST_F(WindowHostFixture, AScreenshotThatNeverHappensFailsTheRun) {
    // The game quits nine frames before the screenshot is due, so the run ends in good order and
    // still has to return 1.
    probe->quitAt = 1;
    options.screenshotPath =
        (std::filesystem::temp_directory_path() / "lapline-never.png").string();
    options.screenshotFrame = 10;
    WindowRunStats stats;
    EXPECT_EQ(runWindowed(engine, options, &stats), 1);
    EXPECT_FALSE(stats.screenshotWritten);
    EXPECT_FALSE(std::filesystem::exists(options.screenshotPath));
}

TEST_F(WindowHostFixture, MaxFramesEndsTheRunAndDebugRecordingIsOffAfterwards) {
    options.maxFrames = 4;
    options.debugDraw = true;
    int overlays = 0;
    hooks->addOverlayPass([&](int, int) { ++overlays; });
    WindowRunStats stats;
    EXPECT_EQ(runWindowed(engine, options, &stats), 0);
    EXPECT_EQ(stats.frames, 4);
    EXPECT_EQ(overlays, 4);
    EXPECT_FALSE(engine.debugLines().enabled());
    EXPECT_TRUE(stats.frameMs.empty()) << "frame times are kept only when asked for";

    options.recordFrameTimes = true;
    EXPECT_EQ(runWindowed(engine, options, &stats), 0);
    ASSERT_EQ(stats.frameMs.size(), 3u) << "one time per swap after the first";
    for (double ms : stats.frameMs) EXPECT_GT(ms, 0.0);
    // The program starts before the run does, so the span measured from it cannot be the shorter
    // one.
    EXPECT_GE(stats.programStartToFirstFrameMs, stats.startToFirstFrameMs);
}

// F11 switches the window in and out of full screen and tells the game each new state, so
// the game can keep the choice.
TEST_F(WindowHostFixture, F11SwitchesFullScreenAndTellsTheGame) {
    probe->f11Presses = 2;
    // The presses come in frames 1 and 2; the frames after them leave time for the second to be
    // handled. The first gives true, the second false.
    options.maxFrames = 4;
    std::vector<bool> told;
    hooks->fullscreenSwitched = [&](bool on) { told.push_back(on); };
    WindowRunStats stats;
    ASSERT_EQ(runWindowed(engine, options, &stats), 0);
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
}
