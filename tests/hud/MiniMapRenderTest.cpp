#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdlib>

#include "../platform/ui/GlTestContext.h"
#include "../screens/ScreenGame.h"
#include "hud/BlipGUI.h"
#include "hud/MiniMapGUI.h"
#include "platform/ui/UiRenderer.h"

using namespace lap;
using lap::gltest::GlTestContext;
using screentest::Game;

namespace {

struct Px {
    int r, g, b;
};
// Pixel at (x, y) counted from the bottom-left, as the interface counts.
Px at(const std::vector<unsigned char>& px, int w, int h, int x, int yUp) {
    const unsigned char* p = &px[(size_t(h - 1 - yUp) * size_t(w) + size_t(x)) * 4];
    return {p[0], p[1], p[2]};
}

}  // namespace

// The markers are drawn by the interface renderer where the minimap puts them: this pins
// the meeting point of the two (local position, turn and scale of a marker's Transform).
TEST(MiniMapDrawing, MarkersAppearWhereTheMapPlacesThem) {
    auto& gl = GlTestContext::get();
    if (!gl.available()) GTEST_SKIP() << "no GL context: " << gl.why();
    UiRenderer renderer;
    ASSERT_TRUE(renderer.init());

    Game game;
    game.boot();
    game.gm().carSelected = 1;
    SceneObject& target = game.engine.createObject("player car");
    target.setTag(std::string(contract::kTagPlayer));
    target.transform().setPositionAndRotation({40, 0, 25}, angleAxis(35, kUp));

    SceneObject& canvas = game.engine.createObject("HUD");
    canvas.addComponent<Canvas>();
    SceneObject& map = game.engine.createObject("map", &canvas);
    auto& mapRect = map.addComponent<RectTransform>();
    mapRect.anchorMin = mapRect.anchorMax = {0, 0};
    mapRect.anchoredPosition = {160, 160};
    mapRect.size = {240, 240};
    auto& disc = map.addComponent<Image>();
    disc.color = {0.08f, 0.1f, 0.14f, 0.85f};
    disc.rounded = 120;
    disc.outlineWidth = 3;
    disc.outlineColor = {1, 1, 1, 0.5f};
    auto& minimap = map.addComponent<MiniMapGUI>();
    minimap.target = &target.transform();
    minimap.zoom = 1.5f;

    auto marker = [&](const char* name, Color colour, Transform* shows) -> BlipGUI& {
        SceneObject& o = game.engine.createObject(name, &map);
        o.addComponent<RectTransform>().size = {12, 20};  // taller than wide: shows the heading
        auto& img = o.addComponent<Image>();
        img.color = colour;
        img.rounded = 4;
        auto& b = o.addComponent<BlipGUI>();
        b.Target = shows;
        b.minScale = 1;
        return b;
    };
    const Color red{0.95f, 0.15f, 0.1f, 1}, blue{0.2f, 0.45f, 1, 1}, yellow{1, 0.85f, 0.1f, 1};
    SceneObject& ahead = game.engine.createObject("car ahead");
    ahead.transform().setPositionAndRotation(
        target.transform().position() + target.transform().forward() * 40.0f,
        angleAxis(35 + 90, kUp));
    SceneObject& far = game.engine.createObject("car far right");
    far.transform().setPosition(target.transform().position() +
                                target.transform().right() * 400.0f);
    marker("ahead", red, &ahead.transform());
    marker("far", blue, &far.transform());
    BlipGUI& own = marker("player", {1, 1, 1, 1}, nullptr);
    own.isPlayer = true;
    own.carPlayer02 = yellow;
    game.host.runFrames(2);

    const int w = 1280, h = 720;
    gl.begin(w, h, 0.3f, 0.45f, 0.3f);
    renderer.draw(game.engine, w, h);
    auto px = gl.pixels();
    if (const char* out = std::getenv("LAPLINE_MINIMAP_PREVIEW")) {
        EXPECT_TRUE(stbi_write_png(out, w, h, 4, px.data(), w * 4));
    }
    renderer.shutdown();

    // The map's centre is at (160, 160) of a 1280 x 720 canvas: one unit is one pixel.
    Px centre = at(px, w, h, 160, 160);
    EXPECT_GT(centre.r, 200) << "the player's marker, in the chosen car's yellow";
    EXPECT_GT(centre.g, 170);
    EXPECT_LT(centre.b, 80);
    Px front = at(px, w, h, 160, 160 + 60);  // 40 ahead at zoom 1.5, drawn above
    EXPECT_GT(front.r, 200);
    EXPECT_LT(front.g, 80);
    // Turned a quarter to the right of the player, the red marker lies across: wide in x.
    Px frontSide = at(px, w, h, 160 + 8, 160 + 60);
    EXPECT_GT(frontSide.r, 200) << "the turned marker reaches 8 units sideways";
    Px edge = at(px, w, h, 160 + 120 - 3, 160);  // far right: pulled onto the rim
    EXPECT_GT(edge.b, 200);
    EXPECT_LT(edge.r, 120);
}
