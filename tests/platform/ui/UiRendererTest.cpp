#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cmath>
#include <cstdlib>

#include "GlTestContext.h"
#include "SampleHud.h"
#include "UiTestScene.h"
#include "platform/ui/UiMeshBuilder.h"
#include "platform/ui/UiRenderer.h"
#include "platform/ui/UiSystem.h"

using namespace lap;
using namespace lap::uitest;
using lap::gltest::GlTestContext;

namespace {

struct Px {
    int r, g, b, a;
};
Px at(const std::vector<unsigned char>& px, int w, int x, int yFromTop) {
    const unsigned char* p = &px[(size_t(yFromTop) * size_t(w) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// One renderer for the whole file: baking the fonts is the slow part.
UiRenderer& renderer() {
    static UiRenderer r;
    if (!r.ready()) r.init();
    return r;
}

#define REQUIRE_GL()                                                         \
    do {                                                                     \
        if (!GlTestContext::get().available())                               \
            GTEST_SKIP() << "no GL context: " << GlTestContext::get().why(); \
        ASSERT_TRUE(renderer().ready());                                     \
    } while (0)

}  // namespace

TEST(UiMeshBuilder, GroupAlphaAndPressedTintReachTheVerticesAndShapesShareBatches) {
    Engine engine;
    SceneObject& cv = canvas(engine);
    SceneObject& group = rect(engine, cv, "Group", {0, 0}, {0, 0}, {0, 0}, {400, 400});
    group.addComponent<CanvasGroup>().alpha = 0.5f;
    SceneObject& a = rect(engine, group, "A", {0, 0}, {0, 0}, {10, 10}, {50, 50});
    a.addComponent<Image>().color = {1, 0, 0, 0.8f};
    Button& b = button(engine, group, "B", {200, 200}, {50, 50});
    b.pressedTint = {0.5f, 0.5f, 0.5f, 1};
    b.held = true;
    SceneObject& hiddenGroup = rect(engine, cv, "Hidden", {0, 0}, {0, 0}, {0, 0}, {10, 10});
    hiddenGroup.addComponent<CanvasGroup>().alpha = 0;
    hiddenGroup.addComponent<Image>();

    UiMeshBuilder mesh(nullptr, nullptr);
    mesh.build(UiLayout::build(engine, 1280, 720));
    ASSERT_EQ(mesh.quads(), 2);  // a fully transparent group draws nothing
    EXPECT_FLOAT_EQ(mesh.vertices()[0].color.w, 0.4f);
    EXPECT_FLOAT_EQ(mesh.vertices()[0].color.x, 1.0f);
    EXPECT_FLOAT_EQ(mesh.vertices()[6].color.x, 0.5f);  // white tinted by the pressed tint
    EXPECT_FLOAT_EQ(mesh.vertices()[6].color.w, 0.5f);
    EXPECT_EQ(mesh.commands().size(), 1u);
}

// What leaves every pixel as it was is not shaded: a clear image without an outline, and
// the part of a soft shadow past the point where it has faded out.
TEST(UiMeshBuilder, ClearImagesAreSkippedAndShadowsEndWhereTheyFadeOut) {
    Engine engine;
    SceneObject& cv = canvas(engine);
    Image& clear =
        rect(engine, cv, "Clear", {0, 0}, {0, 0}, {10, 10}, {50, 50}).addComponent<Image>();
    clear.color = {1, 1, 1, 0};
    Image& ring =
        rect(engine, cv, "Ring", {0, 0}, {0, 0}, {100, 10}, {50, 50}).addComponent<Image>();
    ring.color = {1, 1, 1, 0};
    ring.outlineWidth = 2;
    ring.outlineColor = {1, 1, 1, 1};
    Image& panel =
        rect(engine, cv, "Panel", {0, 0}, {0, 0}, {300, 300}, {200, 100}).addComponent<Image>();
    panel.color = {0.2f, 0.2f, 0.2f, 1};
    panel.rounded = 12;
    panel.shadowSize = 10;
    panel.shadowColor = {0, 0, 0, 0.5f};

    UiMeshBuilder mesh(nullptr, nullptr);
    mesh.build(UiLayout::build(engine, 1280, 720));
    ASSERT_EQ(mesh.quads(), 3) << "the outlined ring, the panel's shadow and the panel";
    const UiVertex& shadowCorner = mesh.vertices()[6];
    ASSERT_EQ(int(shadowCorner.style.z + 0.5f), int(UiShade::ShapeShadow));
    float softness = shadowCorner.style.y;
    for (int i = 6; i < 12; ++i) {
        const UiVertex& v = mesh.vertices()[size_t(i)];
        // How far the quad's edge lies outside the shadow's box, along each axis.
        Vec2 past = glm::abs(v.local) - Vec2(v.shape.x, v.shape.y);
        EXPECT_GE(past.x, softness) << "the quad would cut the shadow short";
        EXPECT_GE(past.y, softness);
        EXPECT_LE(past.x, softness + 1.5f) << "the quad shades pixels the shadow never reaches";
        EXPECT_LE(past.y, softness + 1.5f);
    }
}

TEST(UiMeshBuilder, ARawImageTurnsItsPictureAboutTheUvRectCentre) {
    Engine engine;
    SceneObject& cv = canvas(engine);
    SceneObject& o = rect(engine, cv, "Map", {0, 0}, {0, 0}, {0, 0}, {100, 100});
    auto& raw = o.addComponent<RawImage>();
    raw.texture = std::make_shared<Texture>();
    raw.texture->width = raw.texture->height = 1;
    raw.texture->rgba = {255, 255, 255, 255};
    raw.uvRect = {0.25f, 0.25f, 0.5f, 0.5f};
    raw.uvRotation = 90;

    UiMeshBuilder mesh(nullptr, nullptr);
    mesh.build(UiLayout::build(engine, 1280, 720));
    ASSERT_EQ(mesh.quads(), 1);
    // Vertex order 0 1 2 0 2 3: bottom-left, bottom-right, top-right, top-left. Turned a
    // quarter, the bottom-left corner samples what was the bottom-right (0.75, 0.25);
    // texture rows run top-down, so v comes out as 1 - 0.25.
    const auto& v = mesh.vertices();
    EXPECT_NEAR(v[0].uv.x, 0.75f, 1e-5f);
    EXPECT_NEAR(v[0].uv.y, 0.75f, 1e-5f);
    EXPECT_NEAR(v[2].uv.x, 0.25f, 1e-5f);  // top-right samples the old top-left (0.25, 0.75)
    EXPECT_NEAR(v[2].uv.y, 0.25f, 1e-5f);
}

TEST(UiMeshBuilder, AHorizontalGradientRunsFromTheLeftColourToTheRightOne) {
    Engine engine;
    SceneObject& cv = canvas(engine);
    auto& img = rect(engine, cv, "Shade", {0, 0}, {0, 0}, {0, 0}, {600, 720}).addComponent<Image>();
    img.color = {0, 0, 0, 0.9f};
    img.gradient = true;
    img.horizontalGradient = true;
    img.colorBottom = {0, 0, 0, 0};
    UiMeshBuilder mesh(nullptr, nullptr);
    mesh.build(UiLayout::build(engine, 1280, 720));
    ASSERT_EQ(mesh.quads(), 1);
    const auto& v = mesh.vertices();  // bottom-left, bottom-right, top-right, ..., top-left
    EXPECT_NEAR(v[0].color.w, 0.9f, 0.01f);
    EXPECT_NEAR(v[1].color.w, 0.0f, 0.01f);
    EXPECT_NEAR(v[2].color.w, 0.0f, 0.01f);
    EXPECT_NEAR(v[5].color.w, 0.9f, 0.01f);
}

TEST(UiRendererGl, DrawsColoursAlphaRoundedCornersAndTurnedElements) {
    REQUIRE_GL();
    Engine engine;
    SceneObject& cv = canvas(engine);
    rect(engine, cv, "Red", {0, 0}, {0, 0}, {100, 100}, {200, 100}).addComponent<Image>().color = {
        1, 0, 0, 1};
    SceneObject& half = rect(engine, cv, "Half", {0, 0}, {0, 0}, {400, 100}, {100, 100});
    half.addComponent<CanvasGroup>().alpha = 0.5f;
    half.addComponent<Image>().color = {0, 1, 0, 1};
    SceneObject& round = rect(engine, cv, "Round", {0, 0}, {0, 0}, {600, 100}, {100, 100});
    auto& ri = round.addComponent<Image>();
    ri.color = {0, 0, 1, 1};
    ri.rounded = 50;  // a disc
    SceneObject& turned = rect(engine, cv, "Turned", {0, 0}, {0.5f, 0.5f}, {900, 150}, {200, 20});
    turned.transform().setLocalEulerAngles({0, 0, 90});
    turned.addComponent<Image>().color = {1, 1, 0, 1};

    auto& gl = GlTestContext::get();
    gl.begin(1280, 720);
    glEnable(GL_DEPTH_TEST);  // the 3D pass leaves this on; the overlay must not care
    renderer().draw(engine, 1280, 720);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    glDisable(GL_DEPTH_TEST);
    auto px = gl.pixels();
    auto P = [&](int x, int yUp) { return at(px, 1280, x, 719 - yUp); };
    EXPECT_EQ(P(200, 150).r, 255);
    EXPECT_EQ(P(200, 150).g, 0);
    EXPECT_NEAR(P(450, 150).g, 128, 2);  // half alpha over black
    EXPECT_EQ(P(650, 150).b, 255);       // centre of the disc
    EXPECT_EQ(P(603, 103).b, 0);         // its corner stays clear
    EXPECT_EQ(P(900, 240).r, 255);       // the bar, turned upright, reaches 100 up
    EXPECT_EQ(P(960, 150).r, 0);         // ...and no longer 100 to the side
    EXPECT_LE(renderer().lastFrame().drawCalls, 1);
}

TEST(UiRendererGl, TextShowsTheOrdinalSignAndRawImagesRepeatThroughTheirUvRect) {
    REQUIRE_GL();
    Engine engine;
    SceneObject& cv = canvas(engine);
    SceneObject& label = rect(engine, cv, "Ordinal", {0, 0}, {0, 0}, {100, 300}, {200, 200});
    auto& t = label.addComponent<Text>();
    t.text = "\xC2\xBA";
    t.fontSize = 160;
    // 2 x 1 texture: black left half, white right half, repeating.
    auto tex = std::make_shared<Texture>();
    tex->width = 2;
    tex->height = 1;
    tex->rgba = {0, 0, 0, 255, 255, 255, 255, 255};
    tex->repeat = true;
    SceneObject& tile = rect(engine, cv, "Tile", {0, 0}, {0, 0}, {500, 300}, {200, 100});
    auto& raw = tile.addComponent<RawImage>();
    raw.texture = tex;
    raw.uvRect = {0.5f, 0, 1, 1};  // shifted by half: white first, then black

    auto& gl = GlTestContext::get();
    auto render = [&] {
        gl.begin(1280, 720, 0.2f, 0.2f, 0.2f);
        renderer().draw(engine, 1280, 720);
        return gl.pixels();
    };
    auto px = render();
    auto P = [&](const std::vector<unsigned char>& p, int x, int yUp) {
        return at(p, 1280, x, 719 - yUp);
    };
    // The raised ordinal sign: plenty of ink, all of it well above the baseline. Centred
    // in the 200-unit box, the 160-unit line has its baseline near y = 344.
    int ink = 0, lowInk = 0;
    for (int y = 300; y < 500; ++y)
        for (int x = 100; x < 300; ++x) {
            if (P(px, x, y).r < 200) continue;
            ++ink;
            if (y < 360) ++lowInk;
        }
    EXPECT_GT(ink, 1000);
    EXPECT_EQ(lowInk, 0);
    EXPECT_GT(P(px, 540, 350).r, 200);
    EXPECT_LT(P(px, 660, 350).r, 60);
    // Without repeat the edge texel stretches instead: beyond u = 1 stays white.
    tex->repeat = false;
    px = render();
    EXPECT_GT(P(px, 660, 350).r, 200);
}

// The interface is kept from frame to frame: a frame that changes nothing draws no quad
// again, and what changes (a colour, a picture's pixels, a panel that moves or goes) is
// drawn again without a trace of what was there before.
TEST(UiRendererGl, TheKeptInterfaceRedrawsOnlyWhatChangedAndLeavesNoTrace) {
    REQUIRE_GL();
    Engine engine;
    SceneObject& cv = canvas(engine);
    Image& left =
        rect(engine, cv, "Left", {0, 0}, {0, 0}, {100, 100}, {200, 100}).addComponent<Image>();
    left.color = {1, 0, 0, 1};
    SceneObject& right = rect(engine, cv, "Right", {0, 0}, {0, 0}, {800, 100}, {200, 100});
    right.addComponent<Image>().color = {0, 0, 1, 0.5f};
    auto tex = std::make_shared<Texture>();
    tex->width = tex->height = 1;
    tex->rgba = {255, 255, 255, 255};
    rect(engine, cv, "Picture", {0, 0}, {0, 0}, {500, 400}, {100, 100})
        .addComponent<RawImage>()
        .texture = tex;

    auto& gl = GlTestContext::get();
    auto frame = [&] {
        gl.begin(1280, 720, 0.2f, 0.2f, 0.2f);
        renderer().draw(engine, 1280, 720);
        return gl.pixels();
    };
    auto P = [](const std::vector<unsigned char>& px, int x, int yUp) {
        return at(px, 1280, x, 719 - yUp);
    };
    frame();  // after whatever the last test drew
    auto px = frame();
    EXPECT_EQ(renderer().lastFrame().redrawnPixels, 0) << "nothing changed";
    EXPECT_GT(renderer().lastFrame().shownPixels, 3 * 100 * 100);
    EXPECT_LT(renderer().lastFrame().shownPixels, 1280 * 720 / 4) << "only where it shows";
    EXPECT_EQ(P(px, 200, 150).r, 255);
    EXPECT_NEAR(P(px, 900, 150).b, 153, 2);  // half blue over the grey
    EXPECT_NEAR(P(px, 900, 150).r, 26, 2);
    EXPECT_EQ(P(px, 550, 450).g, 255);
    EXPECT_EQ(P(px, 400, 300).g, 51);

    left.color = {0, 1, 0, 1};
    px = frame();
    EXPECT_GT(renderer().lastFrame().redrawnPixels, 200 * 100);
    EXPECT_LT(renderer().lastFrame().redrawnPixels, 210 * 110) << "only the changed panel";
    EXPECT_EQ(P(px, 200, 150).r, 0);
    EXPECT_EQ(P(px, 200, 150).g, 255);
    EXPECT_NEAR(P(px, 900, 150).b, 153, 2);

    tex->rgba = {0, 0, 0, 255};
    ++tex->revision;
    px = frame();
    EXPECT_LT(P(px, 550, 450).g, 3) << "the picture's new pixels";

    right.getComponent<RectTransform>()->place({0, 0}, {0, 0}, {800, 500}, {200, 100});
    left.setEnabled(false);
    px = frame();
    EXPECT_EQ(P(px, 900, 150).b, 51) << "the moved panel's old place is clear";
    EXPECT_NEAR(P(px, 900, 550).b, 153, 2);
    EXPECT_EQ(P(px, 200, 150).g, 51) << "the hidden panel left no trace";
    EXPECT_LT(P(px, 550, 450).g, 3);
}

// A scene still waiting in its own target takes the kept layer into its last pass: the
// interface then leaves the window alone and hands over a layer of colours multiplied by
// their alpha. A presenter that finds the scene shown already gets the tiles laid as before.
TEST(UiRendererGl, TheLayerGoesToAWaitingSceneOrOntoTheWindow) {
    REQUIRE_GL();
    Engine engine;
    SceneObject& cv = canvas(engine);
    rect(engine, cv, "Panel", {0, 0}, {0, 0}, {100, 100}, {200, 100}).addComponent<Image>().color =
        {0, 0, 1, 0.5f};
    auto& gl = GlTestContext::get();
    unsigned given = 0;
    bool waiting = true;
    LayerRects rects;
    UiRenderer::ScenePresenter present = [&](unsigned layer, const LayerRects* r) {
        given = layer;
        if (r) rects = *r;
        return waiting;
    };
    auto P = [](const std::vector<unsigned char>& px, int x, int yUp) {
        return at(px, 1280, x, 719 - yUp);
    };
    gl.begin(1280, 720, 0.2f, 0.2f, 0.2f);
    renderer().draw(engine, 1280, 720, present);
    auto px = gl.pixels();
    ASSERT_NE(given, 0u);
    EXPECT_TRUE(renderer().lastFrame().withScene);
    EXPECT_EQ(P(px, 200, 150).b, 51) << "the window is left to the scene's pass";
    // The covered tiles hold the panel and little else; with the clear ones, the whole
    // window once.
    auto area = [](const std::vector<float>& v) {
        double a = 0;
        for (size_t i = 0; i + 6 <= v.size(); i += 6)
            a += std::abs((v[i + 2] - v[i]) * (v[i + 5] - v[i + 1]) -
                          (v[i + 4] - v[i]) * (v[i + 3] - v[i + 1])) /
                 2;
        return a;
    };
    EXPECT_GE(area(rects.covered), 200.0 * 100.0);
    EXPECT_LE(area(rects.covered), 240.0 * 140.0);
    EXPECT_DOUBLE_EQ(area(rects.covered) + area(rects.clear), 1280.0 * 720.0);
    std::vector<unsigned char> layer(size_t(1280) * 720 * 4);
    glBindTexture(GL_TEXTURE_2D, given);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, layer.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    const unsigned char* inside = &layer[(size_t(150) * 1280 + 200) * 4];
    EXPECT_NEAR(inside[2], 128, 2);
    EXPECT_NEAR(inside[3], 128, 2);
    const unsigned char* outside = &layer[(size_t(150) * 1280 + 600) * 4];
    EXPECT_EQ(outside[2] + outside[3], 0);

    waiting = false;
    gl.begin(1280, 720, 0.2f, 0.2f, 0.2f);
    renderer().draw(engine, 1280, 720, present);
    px = gl.pixels();
    EXPECT_FALSE(renderer().lastFrame().withScene);
    EXPECT_NEAR(P(px, 200, 150).b, 153, 2) << "laid over the window's scene";
}

// Draws the sample race HUD; with LAPLINE_UI_PREVIEW=path it also writes the picture.
TEST(UiRendererGl, SampleHudDrawsInAFewCallsAtBothAspectRatios) {
    REQUIRE_GL();
    Engine engine;
    SampleHud hud = buildSampleHud(engine, paintRaceView());
    auto& gl = GlTestContext::get();
    struct Size {
        int w, h;
    } sizes[] = {{1280, 720}, {2400, 1080}};
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(w);
        gl.begin(w, h);
        renderer().draw(engine, w, h);
        auto px = gl.pixels();
        EXPECT_LE(renderer().lastFrame().drawCalls, 8);
        // The countdown badge sits 40 units above the centre: orange there.
        float s = float(h) / 720.0f;
        Px badge = at(px, w, w / 2 + int(70 * s), h / 2 - int(40 * s));
        EXPECT_GT(badge.r, 180);
        EXPECT_LT(badge.b, 90);
        // The throttle button hugs the bottom-right corner at any width.
        Px gas = at(px, w, w - int(40 * s), h - int(40 * s));
        EXPECT_GT(gas.g, gas.r);
        const char* out = std::getenv(w == 1280 ? "LAPLINE_UI_PREVIEW" : "LAPLINE_UI_PREVIEW_WIDE");
        if (out) {
            EXPECT_TRUE(stbi_write_png(out, w, h, 4, px.data(), w * 4));
        }
    }
    (void)hud;
}

TEST(UiRendererGl, TheFocusedButtonGetsAHighlightRing) {
    REQUIRE_GL();
    Engine engine;
    UiSystem ui(engine);
    SceneObject& cv = canvas(engine);
    auto make = [&](const char* name, Vec2 c) -> Button& {
        Button& b = button(engine, cv, name, c, {300, 80});
        auto* img = b.object().getComponent<Image>();
        img->color = {0.15f, 0.3f, 0.7f, 1};
        img->rounded = 20;
        SceneObject& l =
            rect(engine, b.object(), "Label", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 80});
        auto& t = l.addComponent<Text>();
        t.text = name;
        t.fontSize = 34;
        t.shadow = true;
        return b;
    };
    make("PLAY", {640, 460});
    Button& options = make("OPTIONS", {640, 340});
    make("QUIT", {640, 220});
    ui.navigate(0, -1);
    ui.navigate(0, -1);
    ASSERT_EQ(ui.focusedButton(), &options);

    auto& gl = GlTestContext::get();
    gl.begin(1280, 720, 0.05f, 0.06f, 0.1f);
    renderer().draw(engine, 1280, 720);
    auto px = gl.pixels();
    if (const char* out = std::getenv("LAPLINE_UI_PREVIEW_MENU")) {
        EXPECT_TRUE(stbi_write_png(out, 1280, 720, 4, px.data(), 1280 * 4));
    }
    auto P = [&](int x, int yUp) { return at(px, 1280, x, 719 - yUp); };
    // Just outside the focused button's left edge (x = 490): the yellow ring; the same
    // place beside the other buttons stays dark.
    Px ring = P(483, 340), plain = P(483, 460);
    EXPECT_GT(ring.r, 180);
    EXPECT_GT(ring.g, 120);
    EXPECT_LT(ring.b, 120);
    EXPECT_LT(plain.r, 60);
    // The glow lies behind the button: its own colour is untouched.
    Px inside = P(540, 340);
    EXPECT_NEAR(inside.b, 178, 3);
    EXPECT_LT(inside.r, 50);
}

// The renderer lets the fonts' fields go once the driver holds them; started again (a new
// context, say) it reads them again and draws the same text.
TEST(UiRendererGl, ARendererStartedAgainDrawsTheSameText) {
    REQUIRE_GL();
    Engine engine;
    SceneObject& cv = canvas(engine);
    auto& t =
        rect(engine, cv, "Label", {0, 0}, {0, 0}, {100, 300}, {600, 200}).addComponent<Text>();
    t.text = "LAP 3/3";
    t.fontSize = 120;
    UiRenderer r;
    r.setFontCacheDir(::testing::TempDir() + "lapline-ui-restart-fonts");
    auto& gl = GlTestContext::get();
    auto draw = [&] {
        gl.begin(1280, 720, 0, 0, 0);
        r.draw(engine, 1280, 720);
        return gl.pixels();
    };
    ASSERT_TRUE(r.init());
    EXPECT_FALSE(r.boldFont().hasPixels());
    EXPECT_TRUE(r.boldFont().loaded());
    auto first = draw();
    int ink = 0;
    for (size_t i = 0; i < first.size(); i += 4) ink += first[i] > 128;
    EXPECT_GT(ink, 2000);
    r.shutdown();
    ASSERT_TRUE(r.init());
    EXPECT_EQ(draw(), first);
    r.shutdown();
}
