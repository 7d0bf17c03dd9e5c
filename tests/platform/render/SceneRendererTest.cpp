#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "GlTestContext.h"
#include "platform/core/Engine.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/OffscreenRenderer.h"
#include "platform/render/RearView.h"
#include "platform/render/RenderMath.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/gl/DrawBatches.h"
#include "platform/render/gl/MeshCache.h"

using namespace lap;
using namespace lap::test;

namespace {

const Rgb kRed{255, 0, 0};

// A tiny scene drawn by a fresh renderer in the shared test window.
class RenderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        LAP_REQUIRE_GL();
        ASSERT_TRUE(renderer.init(&error)) << error;
    }
    void build(std::function<void(Scene&)> assemble, int level = 2) {
        engine.quality().setLevel(level);
        engine.registerScene({0, "Test", std::move(assemble), {}});
        ASSERT_TRUE(engine.loadSceneNow(0));
    }
    RgbaImage draw() {
        renderer.render(engine, kTestWidth, kTestHeight);
        return readFramebuffer(kTestWidth, kTestHeight);
    }
    // Centre of the pixels close to `c`, or (-1, -1) when there are none.
    static Vec2 centroid(const RgbaImage& img, const Rgb& c, int* count = nullptr) {
        Vec2 sum(0);
        int n = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                if (near(pixel(img, x, y), c, 30)) {
                    sum += Vec2(float(x) + 0.5f, float(y) + 0.5f);
                    ++n;
                }
        if (count) *count = n;
        return n ? sum / float(n) : Vec2(-1);
    }

    Engine engine;
    SceneRenderer renderer;
    std::string error;
};

MeshPtr quadFacingMinusZ() {
    // One-sided: only its front (towards -z, where the camera is) may be drawn.
    MeshBuilder b;
    b.quadFacing({-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, -kForward);
    return b.build("quad");
}

}  // namespace

// The picture agrees with the camera conventions: what the projection maths puts at a
// pixel is where GL draws it (left-handed world, rows from the top).
TEST_F(RenderFixture, ObjectsLandWhereTheProjectionPutsThem) {
    const Vec3 spots[] = {{0, 0, 6}, {2.5f, 0, 9}, {-2, 1.2f, 7}, {0, -1.5f, 8}};
    for (const Vec3& at : spots) {
        Engine e;
        e.registerScene({0,
                         "Spot",
                         [&](Scene& s) {
                             addCamera(s, Vec3(0));
                             addMesh(s, "Cube", cubeMesh(), flat({1, 0, 0, 1}), at, Vec3(0.6f));
                         },
                         {}});
        ASSERT_TRUE(e.loadSceneNow(0));
        renderer.render(e, kTestWidth, kTestHeight);
        RgbaImage img = readFramebuffer(kTestWidth, kTestHeight);
        Mat4 vp = projectionMatrix(60, float(kTestWidth) / float(kTestHeight), 0.3f, 1500) *
                  viewMatrix(Vec3(0), identityQuat());
        ScreenPoint want = projectToViewport(vp, at, kTestWidth, kTestHeight);
        Vec2 got = centroid(img, kRed);
        EXPECT_NEAR(got.x, want.x, 2.0f) << "cube at " << at.x << "," << at.y << "," << at.z;
        EXPECT_NEAR(got.y, want.y, 2.0f) << "cube at " << at.x << "," << at.y << "," << at.z;
    }
}

TEST_F(RenderFixture, ACubeAheadFillsTheCentreAndTheSkyTheRest) {
    build([](Scene& s) {
        addCamera(s, Vec3(0));
        addMesh(s, "Cube", cubeMesh(), flat({1, 0, 0, 1}), {0, 0, 5});
    });
    RgbaImage img = draw();
    EXPECT_TRUE(near(pixel(img, kTestWidth / 2, kTestHeight / 2), kRed));
    Rgb corner = pixel(img, 2, 2);
    EXPECT_GT(corner.b, corner.r) << "sky above";
    EXPECT_TRUE(renderer.stats().cameraFound);
    EXPECT_EQ(renderer.stats().drawCalls, 1);
}

// The winding every mesh maker in the game uses: cross(b - a, c - a) is the side that
// shows. Written out by hand, so a flip in the builder and the renderer together shows up.
TEST_F(RenderFixture, TheFaceThatShowsIsTheOneItsCrossProductPointsTo) {
    for (bool towardsCamera : {true, false}) {
        auto tri = std::make_shared<Mesh>();
        // Camera at the origin looking along +z: a face looking at it has its normal along -z.
        tri->positions = {{-2, -2, 6}, {0, 2, 6}, {2, -2, 6}};  // cross(b - a, c - a) = (0, 0, -16)
        tri->indices =
            towardsCamera ? std::vector<uint32_t>{0, 1, 2} : std::vector<uint32_t>{0, 2, 1};
        tri->revision = 1;
        Engine e;
        e.registerScene({0,
                         "Winding",
                         [&](Scene& s) {
                             addCamera(s, Vec3(0));
                             addMesh(s, "Triangle", tri, flat({1, 0, 0, 1}), Vec3(0));
                         },
                         {}});
        ASSERT_TRUE(e.loadSceneNow(0));
        renderer.render(e, kTestWidth, kTestHeight);
        RgbaImage img = readFramebuffer(kTestWidth, kTestHeight);
        EXPECT_EQ(near(pixel(img, kTestWidth / 2, kTestHeight / 2), kRed), towardsCamera);
    }
}

// A wheel on the right is a copy mirrored by a negative x scale: its faces must stay
// front faces, while a face turned away is still culled.
TEST_F(RenderFixture, MirroredMeshesKeepTheirFaces) {
    struct Case {
        const char* what;
        Vec3 scale;
        float yaw;
        bool visible;
    };
    const Case cases[] = {
        {"plain", {1, 1, 1}, 0, true},
        {"mirrored in x", {-1, 1, 1}, 0, true},
        {"mirrored in x and y (a turn)", {-1, -1, 1}, 0, true},
        {"turned away", {1, 1, 1}, 180, false},
        {"mirrored and turned away", {-1, 1, 1}, 180, false},
    };
    for (const Case& c : cases) {
        Engine e;
        e.registerScene({0,
                         "Mirror",
                         [&](Scene& s) {
                             addCamera(s, Vec3(0));
                             SceneObject& q = addMesh(s, "Quad", quadFacingMinusZ(),
                                                      flat({1, 0, 0, 1}), {0, 0, 6}, c.scale);
                             q.transform().setLocalEulerAngles({0, c.yaw, 0});
                         },
                         {}});
        ASSERT_TRUE(e.loadSceneNow(0));
        renderer.render(e, kTestWidth, kTestHeight);
        RgbaImage img = readFramebuffer(kTestWidth, kTestHeight);
        EXPECT_EQ(near(pixel(img, kTestWidth / 2, kTestHeight / 2), kRed), c.visible) << c.what;
    }
}

// A glass 2 m ahead of the camera showing a rear-view camera's picture, and a red cube
// behind, on the left.
class MirrorFixture : public RenderFixture {
protected:
    void buildMirror(int level) {
        build(
            [&](Scene& s) {
                addCamera(s, Vec3(0));
                // The glass faces the camera; u runs from its right edge to its left.
                MeshBuilder glass;
                const Vec3 bl(-1, -0.25f, 2), br(1, -0.25f, 2), tr(1, 0.25f, 2), tl(-1, 0.25f, 2);
                glass.triangleFacing(bl, br, tr, -kForward, {1, 0}, {0, 0}, {0, 1})
                    .triangleFacing(bl, tr, tl, -kForward, {1, 0}, {0, 1}, {1, 1});
                addMesh(s, "Glass", glass.build("glass"),
                        {.color = {1, 1, 1, 1}, .surface = SurfaceKind::Mirror}, Vec3(0));
                SceneObject& eye = s.create("RearView");
                eye.transform().setLocalRotation(glm::angleAxis(glm::pi<float>(), kUp));
                rear = &eye.addComponent<RearView>();
                rear->nearClip = 0.5f;
                rear->fieldOfView = 30;
                // Behind, on the left: seen in the mirror's left half.
                behind =
                    &addMesh(s, "Behind", cubeMesh(), flat({1, 0, 0, 1}), {-2.5f, 0, -12}, Vec3(2));
            },
            level);
    }
    static ScreenPoint screen(const Vec3& p) {
        return projectToViewport(
            projectionMatrix(60, float(kTestWidth) / float(kTestHeight), 0.3f, 1500), p, kTestWidth,
            kTestHeight);
    }
    // Red pixels in the glass's rows, and how many of them lie left of its centre.
    static int redInGlass(const RgbaImage& img, int* left) {
        ScreenPoint centre = screen({0, 0, 2});
        int n = 0;
        *left = 0;
        for (int y = int(centre.y) - 8; y <= int(centre.y) + 8; ++y)
            for (int x = 0; x < kTestWidth; ++x)
                if (near(pixel(img, x, y), kRed, 40)) {
                    ++n;
                    *left += x < int(centre.x);
                }
        return n;
    }
    RearView* rear = nullptr;
    SceneObject* behind = nullptr;
};

// A mirror's glass shows what its rear-view camera sees, as a mirror does (what is behind
// on the left shows on the left), at the levels that afford it; elsewhere, and with the
// camera off, a still sky over ground.
TEST_F(MirrorFixture, AMirrorShowsTheLiveViewBehindWhereTheLevelAffordsIt) {
    buildMirror(2);
    int left = 0;
    int red = redInGlass(draw(), &left);
    EXPECT_GT(red, 20);
    EXPECT_GT(left, red * 9 / 10) << "a mirror keeps what is on the left on the left";
    EXPECT_GT(renderer.stats().rearViewDrawCalls, 0);
    EXPECT_EQ(renderer.stats().drawCalls, 1) << "the glass; the cube lies behind the camera";

    rear->setEnabled(false);
    RgbaImage still = draw();
    EXPECT_EQ(redInGlass(still, &left), 0);
    EXPECT_EQ(renderer.stats().rearViewDrawCalls, 0);
    // The still picture: sky over road.
    ScreenPoint top = screen({0, 0.2f, 2}), bottom = screen({0, -0.2f, 2});
    Rgb sky = pixel(still, int(top.x), int(top.y)),
        road = pixel(still, int(bottom.x), int(bottom.y));
    EXPECT_GT(sky.b, sky.r + 40);
    EXPECT_NEAR(road.r, road.b, 20);
    EXPECT_LT(road.b, sky.b);

    rear->setEnabled(true);
    engine.quality().setLevel(0);
    EXPECT_EQ(redInGlass(draw(), &left), 0) << "no live view at the cheapest level";
    EXPECT_EQ(renderer.stats().rearViewDrawCalls, 0);
}

// Drawn every second frame, the mirror shows the picture of the frame before in between;
// a camera that has just come on is drawn at once, never shown stale.
TEST_F(MirrorFixture, AMirrorDrawnEverySecondFrameKeepsItsLastPictureInBetween) {
    buildMirror(2);
    QualityProfile every2 = qualityProfile(2, true);
    every2.rearViewHeight = 64;
    every2.rearViewEvery = 2;
    renderer.overrideProfile(&every2);
    struct Seen {
        int red, left, mirrorCalls;
    };
    auto frame = [&] {
        Seen s{};
        s.red = redInGlass(draw(), &s.left);
        s.mirrorCalls = renderer.stats().rearViewDrawCalls;
        return s;
    };
    const Vec3 onLeft(-2.5f, 0, -12), onRight(2.5f, 0, -12);
    Seen a = frame();
    EXPECT_GT(a.mirrorCalls, 0);
    EXPECT_GT(a.left, a.red * 9 / 10);

    behind->transform().setPosition(onRight);
    Seen b = frame();
    EXPECT_EQ(b.mirrorCalls, 0) << "the frame in between draws no mirror";
    EXPECT_GT(b.red, 20) << "but shows the picture before";
    EXPECT_GT(b.left, b.red * 9 / 10);

    Seen c = frame();
    EXPECT_GT(c.mirrorCalls, 0);
    EXPECT_GT(c.red, 20);
    EXPECT_LT(c.left, c.red / 10) << "drawn again: the cube has moved to the right";

    // Off for a frame, then on: what it shows is drawn now, not kept from before.
    behind->transform().setPosition(onLeft);
    rear->setEnabled(false);
    EXPECT_EQ(frame().red, 0);
    rear->setEnabled(true);
    Seen d = frame();
    EXPECT_GT(d.mirrorCalls, 0);
    EXPECT_GT(d.left, d.red * 9 / 10);
    renderer.overrideProfile(nullptr);
}

// The checkpoint tint comes as red 255, green 0, blue 0, alpha 0.2: red counts as 1 and
// the wall behind shows through at 80 %.
TEST_F(RenderFixture, TranslucentTintClampsItsChannelsAndBlends) {
    build([](Scene& s) {
        addCamera(s, Vec3(0));
        addMesh(s, "Wall", cubeMesh(), flat({0.5f, 0.5f, 0.5f, 1}), {0, 0, 12}, {20, 20, 1});
        addMesh(s, "Checkpoint", cubeMesh(), flat({255, 0, 0, 0.2f}), {0, 0, 6}, {3, 3, 1});
    });
    RgbaImage img = draw();
    Rgb p = pixel(img, kTestWidth / 2, kTestHeight / 2);
    EXPECT_TRUE(near(p, {153, 102, 102}, 8)) << p.r << " " << p.g << " " << p.b;
    Rgb wall = pixel(img, 30, kTestHeight / 2);
    EXPECT_TRUE(near(wall, {128, 128, 128}, 8)) << "beside the tint the wall is untouched";
}

TEST_F(RenderFixture, QualityLevelsChangeTheTargetAndShadowsAndFollowLiveSwitches) {
    build([](Scene& s) {
        addCamera(s, Vec3(0));
        addMesh(s, "Cube", cubeMesh(), flat({1, 0, 0, 1}), {0, 0, 5});
    });
    int heard = -1;
    engine.quality().onChange = [&](int level) { heard = level; };
    engine.quality().setLevel(2);
    draw();
    EXPECT_EQ(renderer.stats().qualityLevel, 2);
    EXPECT_EQ(renderer.stats().renderWidth, kTestWidth);
    EXPECT_EQ(renderer.stats().shadowMapSize, qualityProfile(2).shadowMapSize);

    engine.quality().setLevel(0);  // the menu's switch, while the game runs
    EXPECT_EQ(heard, 0) << "the renderer's listener passes the change on";
    draw();
    EXPECT_EQ(renderer.stats().qualityLevel, 0);
    EXPECT_EQ(renderer.stats().shadowMapSize, 0);
    EXPECT_EQ(renderer.profile().drawDistance, qualityProfile(0).drawDistance);

    // A scaled render target, as a graphics card gets at "MEDIUM".
    QualityProfile scaled = qualityProfile(0);
    scaled.renderScale = 0.75f;
    renderer.overrideProfile(&scaled);
    RgbaImage img = draw();
    EXPECT_EQ(renderer.stats().renderWidth, int(std::lround(kTestWidth * 0.75f)));
    EXPECT_EQ(renderer.stats().renderHeight, int(std::lround(kTestHeight * 0.75f)));
    EXPECT_TRUE(near(pixel(img, kTestWidth / 2, kTestHeight / 2), kRed))
        << "scaled up to the whole window";
    // Multisampled, as "ULTRA" on a graphics card; scaled and multisampled resolves twice.
    for (float scale : {1.0f, 0.75f}) {
        QualityProfile ms = qualityProfile(2);
        ms.msaaSamples = 4;
        ms.renderScale = scale;
        renderer.overrideProfile(&ms);
        img = draw();
        EXPECT_EQ(renderer.stats().msaaSamples, 4) << scale;
        EXPECT_TRUE(near(pixel(img, kTestWidth / 2, kTestHeight / 2), kRed)) << scale;
    }
    renderer.overrideProfile(nullptr);

    engine.quality().setLevel(1);
    draw();
    EXPECT_EQ(renderer.stats().shadowMapSize, qualityProfile(1).shadowMapSize);
}

// A scene drawn at half size waits in its target until the window's last pass, which scales
// it up and lays a full-size layer over it: the layer's one-pixel lines stay one pixel wide.
TEST_F(RenderFixture, ADeferredSceneIsScaledUpUnderASharpLayerInOnePass) {
    build([](Scene& s) {
        addCamera(s, Vec3(0));
        addMesh(s, "Wall", cubeMesh(), flat({0, 0.5f, 0, 1}), {0, 0, 12}, {40, 40, 1});
        addMesh(s, "Cube", cubeMesh(), flat({1, 0, 0, 1}), {0, 0, 5});
    });
    QualityProfile half = qualityProfile(0, true);
    half.renderScale = 0.5f;
    renderer.overrideProfile(&half);
    renderer.deferPresent(true);
    // The layer, rows from the bottom as GL keeps them: clear but for an opaque white column
    // at x = 20 and a half-transparent blue box (colours multiplied by alpha) at the left.
    std::vector<unsigned char> layer(size_t(kTestWidth) * kTestHeight * 4, 0);
    for (int y = 0; y < kTestHeight; ++y) {
        unsigned char* p = &layer[(size_t(y) * kTestWidth + 20) * 4];
        p[0] = p[1] = p[2] = p[3] = 255;
        for (int x = 4; x < 14; ++x) {
            unsigned char* b = &layer[(size_t(y) * kTestWidth + x) * 4];
            b[2] = b[3] = 128;
        }
    }
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTestWidth, kTestHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 layer.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);

    renderer.render(engine, kTestWidth, kTestHeight);
    EXPECT_EQ(renderer.stats().renderWidth, kTestWidth / 2);
    ASSERT_TRUE(renderer.present(kTestWidth, kTestHeight, tex));
    EXPECT_FALSE(renderer.present(kTestWidth, kTestHeight, tex)) << "presented once";
    RgbaImage img = readFramebuffer(kTestWidth, kTestHeight);
    const int mid = kTestHeight / 2;
    EXPECT_TRUE(near(pixel(img, kTestWidth / 2, mid), kRed)) << "the scene, scaled up";
    EXPECT_TRUE(near(pixel(img, 20, mid), {255, 255, 255}, 2));
    for (int x : {19, 21}) {
        Rgb p = pixel(img, x, mid);
        EXPECT_TRUE(near(p, {0, 128, 0}, 8)) << x << ": " << p.r << " " << p.g << " " << p.b;
    }
    Rgb tinted = pixel(img, 8, mid);
    EXPECT_TRUE(near(tinted, {0, 64, 128}, 8)) << tinted.r << " " << tinted.g << " " << tinted.b;

    // With no layer the scene alone goes to the window; drawn straight into the window, it
    // is there already and nothing waits.
    renderer.render(engine, kTestWidth, kTestHeight);
    ASSERT_TRUE(renderer.present(kTestWidth, kTestHeight));
    img = readFramebuffer(kTestWidth, kTestHeight);
    EXPECT_TRUE(near(pixel(img, 20, mid), {0, 128, 0}, 8));
    // Told where the layer covers anything, the pass reads it only there: a stray layer
    // pixel in the part said to be clear does not show.
    layer[(size_t(mid) * kTestWidth + 100) * 4 + 0] = 255;
    layer[(size_t(mid) * kTestWidth + 100) * 4 + 3] = 255;
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kTestWidth, kTestHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                    layer.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    const float w = kTestWidth, h = kTestHeight;
    LayerRects rects;
    rects.covered = {0, 0, 32, 0, 32, h, 0, 0, 32, h, 0, h};
    rects.clear = {32, 0, w, 0, w, h, 32, 0, w, h, 32, h};
    renderer.render(engine, kTestWidth, kTestHeight);
    ASSERT_TRUE(renderer.present(kTestWidth, kTestHeight, tex, &rects));
    img = readFramebuffer(kTestWidth, kTestHeight);
    EXPECT_TRUE(near(pixel(img, 20, mid), {255, 255, 255}, 2));
    EXPECT_TRUE(near(pixel(img, 8, mid), {0, 64, 128}, 8));
    EXPECT_TRUE(near(pixel(img, 100, kTestHeight - 1 - mid), {0, 128, 0}, 8));
    EXPECT_TRUE(near(pixel(img, kTestWidth / 2, mid), kRed));

    QualityProfile full = half;
    full.renderScale = 1.0f;
    renderer.overrideProfile(&full);
    renderer.render(engine, kTestWidth, kTestHeight);
    EXPECT_FALSE(renderer.present(kTestWidth, kTestHeight, tex));
    EXPECT_TRUE(near(pixel(readFramebuffer(kTestWidth, kTestHeight), 20, mid), {0, 128, 0}, 8));
    glDeleteTextures(1, &tex);
}

// With a shadow map the ground under a box darkens; the cheapest level has none.
TEST_F(RenderFixture, HigherLevelsCastShadowsOnTheGround) {
    auto groundBrightness = [&](int level) {
        Engine e;
        e.quality().setLevel(level);
        e.registerScene({0,
                         "Shadow",
                         [](Scene& s) {
                             // Looking straight down at the ground where the box's shadow falls.
                             addCamera(s, {0, 12, 0}, fromEuler({90, 0, 0}));
                             // The sun high in front: the box's shadow falls 1.7 m towards +z (up
                             // the picture).
                             for (auto& o : s.objects())
                                 if (o->name() == "Sun")
                                     o->transform().setLocalEulerAngles({60, 0, 0});
                             Material grey;
                             grey.color = {0.7f, 0.7f, 0.7f, 1};
                             MeshBuilder g;
                             g.grid(Vec3(0), 40, 40, 1, 1);
                             addMesh(s, "Ground", g.build("ground"), grey, Vec3(0));
                             Material box = grey;
                             addMesh(s, "Box", cubeMesh(), box, {0, 3, 0}, {2, 0.2f, 2});
                         },
                         {}});
        EXPECT_TRUE(e.loadSceneNow(0));
        renderer.render(e, kTestWidth, kTestHeight);
        RgbaImage img = readFramebuffer(kTestWidth, kTestHeight);
        // The ground just past the box's edge, inside its shadow, and a far corner in the sun.
        Rgb under = pixel(img, kTestWidth / 2, kTestHeight / 2 - 15);
        Rgb open = pixel(img, 4, 4);
        return std::pair<int, int>(under.r + under.g + under.b, open.r + open.g + open.b);
    };
    auto [mediumUnder, mediumOpen] = groundBrightness(0);
    auto [ultraUnder, ultraOpen] = groundBrightness(2);
    EXPECT_NEAR(mediumUnder, mediumOpen, 30) << "no shadow map at level 0";
    EXPECT_LT(ultraUnder, ultraOpen * 0.8) << "the box shades the ground at level 2";
}

TEST_F(RenderFixture, MeshesAreUploadedAgainOnlyWhenTheirRevisionChanges) {
    MeshPtr cube = cubeMesh();
    cube->colors.assign(cube->positions.size(), Color{1, 0, 0, 1});
    build([&](Scene& s) {
        addCamera(s, Vec3(0));
        addMesh(s, "Cube", cube, flat({1, 1, 1, 1}), {0, 0, 5});
    });
    EXPECT_TRUE(near(pixel(draw(), kTestWidth / 2, kTestHeight / 2), kRed));
    cube->colors.assign(cube->positions.size(), Color{0, 0, 1, 1});
    EXPECT_TRUE(near(pixel(draw(), kTestWidth / 2, kTestHeight / 2), kRed))
        << "unchanged revision: the copy stays";
    cube->changed();
    EXPECT_TRUE(near(pixel(draw(), kTestWidth / 2, kTestHeight / 2), {0, 0, 255}));
}

TEST_F(RenderFixture, HiddenDisabledAndBrokenRenderersAreSkippedSafely) {
    build(
        [](Scene& s) {
            addCamera(s, Vec3(0));
            addMesh(s, "Shown", cubeMesh(), flat({1, 0, 0, 1}), {0, 0, 5});
            addMesh(s, "Invisible", cubeMesh(), flat({0, 1, 0, 1}), {0, 0, 4})
                .getComponent<MeshRenderer>()
                ->visible = false;
            addMesh(s, "Inactive", cubeMesh(), flat({0, 1, 0, 1}), {0, 0, 4}).setActive(false);
            addMesh(s, "Disabled", cubeMesh(), flat({0, 1, 0, 1}), {0, 0, 4})
                .getComponent<MeshRenderer>()
                ->setEnabled(false);
            auto broken = std::make_shared<Mesh>();
            broken->positions = {{0, 0, 0}, {1, 0, 0}};
            broken->indices = {0, 1, 7};
            addMesh(s, "Broken", broken, flat({0, 1, 0, 1}), {0, 0, 4});
            addMesh(s, "Empty", nullptr, flat({0, 1, 0, 1}), {0, 0, 4});
            addMesh(s, "FarAway", cubeMesh(), flat({0, 1, 0, 1}), {0, 0, 1400}, Vec3(10));
        },
        0);
    RgbaImage img = draw();
    EXPECT_TRUE(near(pixel(img, kTestWidth / 2, kTestHeight / 2), kRed));
    EXPECT_EQ(renderer.stats().drawCalls, 1);
    EXPECT_EQ(renderer.stats().culled, 1) << "past the level's draw distance";
}

TEST_F(RenderFixture, DebugLinesShowOnlyInTheDebugView) {
    struct Probe : Cloneable<Probe> {
        void onDrawDebug(DebugDraw& d) override {
            d.setColor({0, 1, 0, 1});
            d.wireSphere({0, 0, 8}, 1.5f);
        }
    };
    build([](Scene& s) {
        addCamera(s, Vec3(0));
        s.create("Probe").addComponent<Probe>();
    });
    engine.debugLines().setEnabled(true);
    engine.debugLines().line({-3, -1, 6}, {3, -1, 6}, {1, 0, 1, 1});
    int sphere = 0, line = 0;
    centroid(draw(), {0, 255, 0}, &sphere);
    EXPECT_EQ(sphere, 0) << "not drawn unless the debug view is on";
    renderer.setDebugDraw(true);
    RgbaImage img = draw();
    centroid(img, {0, 255, 0}, &sphere);
    centroid(img, {255, 0, 255}, &line);
    EXPECT_GT(sphere, 20);
    EXPECT_GT(line, 20);
    EXPECT_GT(renderer.stats().debugVertices, 0);
}

TEST_F(RenderFixture, WithoutAMainCameraNothingIsDrawnAndNothingBreaks) {
    build([](Scene& s) { addMesh(s, "Cube", cubeMesh(), flat({1, 0, 0, 1}), {0, 0, 5}); });
    RgbaImage img = draw();
    EXPECT_FALSE(renderer.stats().cameraFound);
    EXPECT_FALSE(near(pixel(img, kTestWidth / 2, kTestHeight / 2), kRed));
}

TEST_F(RenderFixture, ScreenshotIsAPngOfTheFramebufferSize) {
    build([](Scene& s) {
        addCamera(s, Vec3(0));
        addMesh(s, "Cube", cubeMesh(), flat({1, 0, 0, 1}), {0, 0, 5});
    });
    RgbaImage img = draw();
    std::string path =
        (std::filesystem::temp_directory_path() / "lapline-render-test.png").string();
    ASSERT_TRUE(writePng(path, img));
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(w, kTestWidth);
    EXPECT_EQ(h, kTestHeight);
    const unsigned char* c =
        data + (size_t(kTestHeight / 2) * size_t(w) + size_t(kTestWidth / 2)) * 4;
    EXPECT_TRUE(near({c[0], c[1], c[2]}, kRed));
    stbi_image_free(data);
    std::remove(path.c_str());
    EXPECT_FALSE(writePng("/nonexistent-dir/x.png", img));
}

// The one-call picture other tests and tools use: its own hidden window and renderer.
TEST(OffscreenRenderer, PicturesTheEngineAsItStands) {
    std::string why;
    if (!glTestContext(&why)) GTEST_SKIP() << "no OpenGL: " << why;
    auto off = OffscreenRenderer::create(96, 64, &why);
    ASSERT_NE(off, nullptr) << why;
    Engine engine;
    engine.registerScene({0,
                          "Shot",
                          [](Scene& s) {
                              addCamera(s, Vec3(0));
                              addMesh(s, "Cube", cubeMesh(), flat({1, 0, 0, 1}), {0, 0, 5});
                          },
                          {}});
    ASSERT_TRUE(engine.loadSceneNow(0));
    RgbaImage img = off->render(engine);
    ASSERT_EQ(img.width, 96);
    ASSERT_EQ(img.height, 64);
    EXPECT_TRUE(near(pixel(img, 48, 32), kRed));
    off.reset();
    glTestContext();  // the shared context is current again for the tests after this one
}

// With the shadow map on, what lies wholly past the shadowed distance (where its shadows
// have faded out) is batched apart, to be drawn without the shadow lookup; what reaches
// into that distance, and everything without a shadow map, keeps the lookup.
TEST_F(RenderFixture, BatchesWhollyPastTheShadowedDistanceAreMarked) {
    build([](Scene& s) {
        addCamera(s, Vec3(0));
        addMesh(s, "Near", cubeMesh(), flat({1, 0, 0, 1}), {0, 0, 10});
        addMesh(s, "Edge", cubeMesh(), flat({0, 1, 0, 1}),
                {0, 0, 80});  // its far half is past 80 m
        addMesh(s, "Far", cubeMesh(), flat({0, 0, 1, 1}), {0, 0, 200});
    });
    Mat4 viewProj = projectionMatrix(60, 1.5f, 0.1f, 1000) * viewMatrix(Vec3(0), identityQuat());
    Mat4 light = orthoMatrix(-500, 500, -500, 500, -500, 500);
    gl::MeshCache meshes;
    gl::DrawBatches batches;
    auto marked = [&](const Mat4* lightViewProj) {
        batches.gather(engine, meshes, Frustum(viewProj), Vec3(0), 1000, lightViewProj, 80);
        std::vector<bool> past(3, false);
        int drawn = 0;
        for (const gl::Batch& b : batches.opaque())
            for (size_t i = b.first; i < b.first + b.count; ++i, ++drawn) {
                float z = batches.instances()[i].model[3].z;
                past[z < 50 ? 0 : z < 100 ? 1 : 2] = b.pastShadows;
            }
        EXPECT_EQ(drawn, 3);
        return past;
    };
    EXPECT_EQ(marked(&light), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(marked(nullptr), (std::vector<bool>{false, false, false}));
    meshes.clear();
}
