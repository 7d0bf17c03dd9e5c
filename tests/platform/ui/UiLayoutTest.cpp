/*
 * Lays out small interface trees and checks the resulting rectangles, order and group state
 * against values worked out by hand. Each test builds its scene in an Engine of its own, passes it
 * to UiLayout::build with a framebuffer size, and looks elements up by object name. Rectangles are
 * compared in pixels after each element's toScreen transform, so anchors, pivots, scale and
 * nesting are tested together. A layout holds the state at the time of the build, so a test that
 * changes the scene builds again before checking.
 */
#include <gtest/gtest.h>

#include "UiTestScene.h"
#include "platform/ui/UiLayout.h"

using namespace lap;
using namespace lap::uitest;

namespace {

// The result points into lay, so a layout built inside the call lasts only to the end of that full
// expression; keep the vector in a variable to hold on to the element. With duplicate names the
// first in layout order wins.
const UiElement& find(const std::vector<UiElement>& lay, const char* name) {
    for (auto& e : lay)
        if (e.object->name() == name) return e;
    throw std::runtime_error(std::string("no element ") + name);
}

// Screen-space axis-aligned bounds (pixels, origin bottom-left) of an unturned element.
Vec4 bounds(const UiElement& e) {
    Vec2 a = e.toScreen.apply(e.min), b = e.toScreen.apply(e.max);
    // Sorting each axis keeps the box valid when a turn swaps corners: the Blip's local minimum
    // (-5, -10) lands at (690, 390), to the right of its maximum at (650, 410). Only quarter turns
    // give exact bounds from two corners.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

void expectBounds(const UiElement& e, Vec4 want) {
    Vec4 got = bounds(e);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(got[i], want[i], 0.01f) << e.object->name() << " [" << i << "]";
}

}  // namespace

// Anchor is a fraction of the parent and pivot a fraction of the element itself; pos, the offset
// from anchor to pivot, and size are in reference units. In "top-right" the pivot lands at (1260,
// 700), and the box reaches 200 left and 100 down from it.
struct AnchorCase {
    const char* name;
    int fbW, fbH;
    Vec2 anchor, pivot, pos, size;
    Vec4 want;  // pixels: x0, y0, x1, y1
};

// Corner anchors keep elements at the window's edges whatever its shape; the reference
// rectangle fits the window, so 2560 x 720 is 2560 reference units wide at scale 1, 1920 x
// 1080 is 1280 wide at scale 1.5, and 960 x 720 (4:3) is 1280 x 960 units at scale 0.75.
TEST(UiLayout, CornerAnchorsFollowTheWindowEdges) {
    const AnchorCase cases[] = {
        {"top-left", 1280, 720, {0, 1}, {0, 1}, {20, -20}, {200, 100}, {20, 600, 220, 700}},
        {"top-right", 1280, 720, {1, 1}, {1, 1}, {-20, -20}, {200, 100}, {1060, 600, 1260, 700}},
        {"bottom-right wide",
         2560,
         720,
         {1, 0},
         {1, 0},
         {-20, 20},
         {200, 100},
         {2340, 20, 2540, 120}},
        {"centre wide",
         2560,
         720,
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {200, 100},
         {1180, 310, 1380, 410}},
        {"top-left 1080p", 1920, 1080, {0, 1}, {0, 1}, {20, -20}, {200, 100}, {30, 900, 330, 1050}},
        {"bottom-right 4:3", 960, 720, {1, 0}, {1, 0}, {-20, 20}, {200, 100}, {795, 15, 945, 90}},
        {"top-left 4:3", 960, 720, {0, 1}, {0, 1}, {20, -20}, {200, 100}, {15, 630, 165, 705}},
        {"pivot centre at corner",
         1280,
         720,
         {0, 0},
         {0.5f, 0.5f},
         {100, 100},
         {50, 50},
         {75, 75, 125, 125}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        SceneObject& cv = canvas(engine);
        rect(engine, cv, "E", c.anchor, c.pivot, c.pos, c.size);
        expectBounds(find(UiLayout::build(engine, c.fbW, c.fbH), "E"), c.want);
    }
    // A canvas told to match the height keeps scale 1 on a 4:3 window and loses its sides.
    Engine engine;
    SceneObject& cv = canvas(engine);
    cv.getComponent<Canvas>()->matchHeight = true;
    rect(engine, cv, "E", {1, 0}, {1, 0}, {-20, 20}, {200, 100});
    // At scale 1 the canvas is 960 units wide, so the pivot sits at x = 940 and the left edge at
    // 740. The default fit would give 795 to 945, as in the 4:3 case above.
    expectBounds(find(UiLayout::build(engine, 960, 720), "E"), {740, 20, 940, 120});
}

TEST(UiLayout, StretchedAnchorsFillTheSpanPlusSizeAndNestInParents) {
    Engine engine;
    SceneObject& cv = canvas(engine);
    SceneObject& panel = rect(engine, cv, "Panel", {0, 0}, {0, 0}, {100, 50}, {400, 300});
    // Full stretch with a 10-unit margin all round.
    SceneObject& inner = engine.createObject("Inner", &panel);
    auto& rt = inner.addComponent<RectTransform>();
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 1};
    // With stretched anchors, size is added to the anchor span: 400 - 20 = 380 wide and 300 - 20 =
    // 280 tall, centred to leave 10 on each side.
    rt.size = {-20, -20};
    // Horizontal stretch along the top edge of the inner rectangle, 40 tall.
    SceneObject& bar = engine.createObject("Bar", &inner);
    auto& bt = bar.addComponent<RectTransform>();
    bt.anchorMin = {0, 1};
    bt.anchorMax = {1, 1};
    // The pivot on the top edge makes the 40 units grow downwards, from 340 to 300, inside the
    // parent.
    bt.pivot = {0.5f, 1};
    bt.size = {0, 40};
    auto lay = UiLayout::build(engine, 1920, 1080);  // scale 1.5
    expectBounds(find(lay, "Panel"), Vec4(100, 50, 500, 350) * 1.5f);
    expectBounds(find(lay, "Inner"), Vec4(110, 60, 490, 340) * 1.5f);
    expectBounds(find(lay, "Bar"), Vec4(110, 300, 490, 340) * 1.5f);
}

TEST(UiLayout, TransformPositionRotationAndScaleApplyAboutThePivot) {
    Engine engine;
    SceneObject& cv = canvas(engine);
    SceneObject& map = rect(engine, cv, "Map", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200});
    SceneObject& blip = rect(engine, map, "Blip", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 20});
    blip.transform().setLocalPosition({30, 40, 0});
    blip.transform().setLocalEulerAngles({0, 0, 90});
    blip.transform().setLocalScale({2, 2, 1});
    auto lay = UiLayout::build(engine, 1280, 720);
    const UiElement& e = find(lay, "Blip");
    // Turn and scale leave the pivot in place, so the centre shifts by the plain (30, 40), not by
    // a doubled or turned offset.
    EXPECT_NEAR(e.screenCenter().x, 640 + 30, 0.01f);
    EXPECT_NEAR(e.screenCenter().y, 360 + 40, 0.01f);
    // Turned a quarter counter-clockwise and doubled: 40 wide, 20 tall on screen; the
    // local top (+y) now points to the left.
    expectBounds(e, {670 - 20, 400 - 10, 670 + 20, 400 + 10});
    Vec2 top = e.toScreen.apply({0, 10});
    EXPECT_NEAR(top.x, 670 - 20, 0.01f);
    // Both points tell the turned box from an unturned one: 19 to the side fits only the half
    // width of 20, and 15 up would fit only if the box still stood upright.
    EXPECT_TRUE(e.contains({670 + 19, 400}));
    EXPECT_FALSE(e.contains({670, 400 + 15}));
}

TEST(UiLayout, InactiveObjectsAndTheirChildrenAreLeftOutAndOrderFollowsSortOrder) {
    Engine engine;
    // Created first but sorted last, so creation order alone could not produce the expected list.
    SceneObject& top = canvas(engine, "Top", 5);
    SceneObject& bottom = canvas(engine, "Bottom", 0);
    SceneObject& hidden = rect(engine, bottom, "Hidden", {0, 0}, {0, 0}, {0, 0}, {10, 10});
    rect(engine, hidden, "UnderHidden", {0, 0}, {0, 0}, {0, 0}, {10, 10});
    rect(engine, bottom, "A", {0, 0}, {0, 0}, {0, 0}, {10, 10});
    rect(engine, top, "B", {0, 0}, {0, 0}, {0, 0}, {10, 10});
    hidden.setActive(false);
    auto lay = UiLayout::build(engine, 1280, 720);
    std::vector<std::string> names;
    for (auto& e : lay) names.push_back(e.object->name());
    // Each canvas is an element too, listed before its children, and its whole subtree comes
    // before the next canvas. UnderHidden is missing although only its parent was switched off.
    EXPECT_EQ(names, (std::vector<std::string>{"Bottom", "A", "Top", "B"}));
}

TEST(UiLayout, CanvasGroupAlphaMultipliesAndFlagsCombineDownTheHierarchy) {
    Engine engine;
    SceneObject& cv = canvas(engine);
    SceneObject& outer = rect(engine, cv, "Outer", {0, 0}, {0, 0}, {0, 0}, {10, 10});
    auto& g1 = outer.addComponent<CanvasGroup>();
    g1.alpha = 0.5f;
    SceneObject& mid = rect(engine, outer, "Mid", {0, 0}, {0, 0}, {0, 0}, {10, 10});
    auto& g2 = mid.addComponent<CanvasGroup>();
    g2.alpha = 0.5f;
    g2.interactable = false;
    SceneObject& leaf = rect(engine, mid, "Leaf", {0, 0}, {0, 0}, {0, 0}, {10, 10});
    auto& g3 = leaf.addComponent<CanvasGroup>();
    g3.alpha = 0.8f;
    g3.interactable = true;  // cannot undo the group above
    g3.blocksInput = false;
    auto lay = UiLayout::build(engine, 1280, 720);
    EXPECT_FLOAT_EQ(find(lay, "Outer").alpha, 0.5f);
    // 0.5 * 0.5 * 0.8, the product of all three groups from Outer down to Leaf.
    EXPECT_FLOAT_EQ(find(lay, "Leaf").alpha, 0.2f);
    // Flags pass downwards only: Mid's false reaches Leaf but not Outer, and Leaf's blocksInput
    // leaves Mid blocking.
    EXPECT_TRUE(find(lay, "Outer").interactable);
    EXPECT_FALSE(find(lay, "Leaf").interactable);
    EXPECT_TRUE(find(lay, "Mid").blocksInput);
    EXPECT_FALSE(find(lay, "Leaf").blocksInput);
    g1.setEnabled(false);  // a disabled group has no effect
    lay = UiLayout::build(engine, 1280, 720);
    // Without Outer's factor, 0.5 * 0.8 remains.
    EXPECT_FLOAT_EQ(find(lay, "Leaf").alpha, 0.4f);
}
