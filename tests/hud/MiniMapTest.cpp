/*
 * Checks how a minimap turns world positions into marker positions, and how a tracker object
 * follows a car along chosen world axes. The map tests share a fixture that boots a game and hangs
 * a map under a canvas. A test adds cars and markers, lets settle() run the frames, then reads the
 * markers' local position, rotation, scale or colour. Those values come from the map's target,
 * zoom and rotation lock together with the marker's own flags, so all of them have to be set
 * before settling. The tracker test builds an engine of its own.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "../screens/ScreenGame.h"
#include "hud/BlipGUI.h"
#include "hud/CarTracker.h"
#include "hud/MiniMapGUI.h"
#include "platform/ui/Ui.h"

using namespace lap;
using screentest::Game;
using screentest::LogCapture;

namespace {

// Difference of two angles in degrees, folded into -180..180.
float angleGap(float a, float b) {
    // fmod keeps the sign of a - b and leaves less than a full turn, so one correction by 360 is
    // enough. Without the fold, 320 and -40 would count as different: their gap of 360 becomes 0
    // here.
    float d = std::fmod(a - b, 360.0f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

// A race HUD in miniature: a canvas, a 200 x 200 map centred on `target`, markers below it.
struct MiniMap : ::testing::Test {
    Game game;
    SceneObject* target = nullptr;
    SceneObject* map = nullptr;
    MiniMapGUI* minimap = nullptr;

    void SetUp() override {
        game.boot();
        target = &game.engine.createObject("target");
        SceneObject& canvas = game.engine.createObject("HUD");
        canvas.addComponent<Canvas>();
        map = &game.engine.createObject("map", &canvas);
        auto& rect = map->addComponent<RectTransform>();
        rect.size = {200, 200};
        minimap = &map->addComponent<MiniMapGUI>();
        minimap->target = &target->transform();
    }
    SceneObject& car(const char* name, Vec3 position, float heading = 0) {
        SceneObject& o = game.engine.createObject(name);
        o.transform().setPositionAndRotation(position, angleAxis(heading, kUp));
        return o;
    }
    // The marker is a child of the map, so its local position is measured in the map's own space.
    // Passing null leaves Target unset, which the player test relies on.
    BlipGUI& marker(SceneObject* shows) {
        SceneObject& o = game.engine.createObject("marker", map);
        o.addComponent<RectTransform>().size = {16, 16};
        o.addComponent<Image>();
        BlipGUI& blip = o.addComponent<BlipGUI>();
        if (shows) blip.Target = &shows->transform();
        return blip;
    }
    static Vec2 placed(const BlipGUI& b) {
        Vec3 p = b.transform().localPosition();
        return {p.x, p.y};
    }
    // The map and its markers refresh after the frame's updates in no fixed order, so a
    // marker may use the previous frame's basis: two frames settle every case.
    void settle() { game.host.runFrames(2); }
};

}  // namespace

TEST_F(MiniMap, ATurningMapDrawsWhatIsAheadAboveAndWhatIsRightToTheRight) {
    for (float heading : {0.0f, 30.0f, 135.0f, 270.0f}) {
        SCOPED_TRACE(heading);
        Vec3 origin{5, 1, -7};
        target->transform().setPositionAndRotation(origin, angleAxis(heading, kUp));
        // Both offsets use the target's own axes, so the expected map position is the same for
        // each heading: 10 units at zoom 2 give 20 up or 20 to the right.
        Vec3 ahead = target->transform().forward() * 10.0f;
        Vec3 right = target->transform().right() * 10.0f;
        BlipGUI& own = marker(target);
        BlipGUI& front = marker(&car("front", origin + ahead + Vec3(0, 4, 0), heading + 40));
        BlipGUI& side = marker(&car("side", origin + right, heading));
        settle();
        EXPECT_NEAR(placed(own).x, 0, 1e-4);
        EXPECT_NEAR(placed(own).y, 0, 1e-4);
        EXPECT_NEAR(angleGap(own.transform().localEulerAngles().z, 0), 0, 1e-3)
            << "its own marker points up";
        EXPECT_NEAR(placed(front).x, 0, 1e-3);
        EXPECT_NEAR(placed(front).y, 20, 1e-3) << "zoom 2, height ignored";
        EXPECT_NEAR(angleGap(front.transform().localEulerAngles().z, -40), 0, 1e-2)
            << "a car heading 40 degrees further right turns clockwise";
        EXPECT_NEAR(placed(side).x, 20, 1e-3);
        EXPECT_NEAR(placed(side).y, 0, 1e-3);
        for (BlipGUI* b : {&own, &front, &side}) b->object().destroy();
        front.Target->object().destroy();
        side.Target->object().destroy();
        game.host.frame();
    }
}

TEST_F(MiniMap, ALockedMapKeepsWorldXRightAndWorldZUpWhateverTheTargetsHeading) {
    minimap->lockMapRotation = true;
    // Neither the offset from the origin nor the heading of 70 may leak into the result: east lies
    // 13 - 3 = 10 units away and is drawn at 20, and its marker turns by -50 rather than by the
    // difference to 70.
    target->transform().setPositionAndRotation({3, 0, 3}, angleAxis(70, kUp));
    BlipGUI& east = marker(&car("east", {13, 0, 3}, 50));
    BlipGUI& north = marker(&car("north", {3, 0, 13}));
    settle();
    EXPECT_NEAR(placed(east).x, 20, 1e-3);
    EXPECT_NEAR(placed(east).y, 0, 1e-3);
    EXPECT_NEAR(placed(north).x, 0, 1e-3);
    EXPECT_NEAR(placed(north).y, 20, 1e-3);
    EXPECT_NEAR(angleGap(east.transform().localEulerAngles().z, -50), 0, 1e-2)
        << "the car's own heading";
    EXPECT_EQ(minimap->basisX(), Vec2(1, 0));
    EXPECT_EQ(minimap->basisY(), Vec2(0, 1));
}

TEST_F(MiniMap, MoveInsideClampsToTheRectangleThenPullsOntoTheCircleAroundThePivot) {
    struct Case {
        Vec2 size, pivot, point, expected;
    };
    const float s = 100.0f / std::sqrt(12500.0f);  // (100, 50) pulled onto radius 100
    // The expected values fit a circle radius of half the width. For 200 x 100, (300, 300) is
    // clamped to (100, 50), whose length of about 111.8 is cut to 100, giving about (89.4, 44.7).
    // With the pivot in the corner the rectangle spans 0 to 100 while the radius stays 50, so
    // (150, 150) becomes (100, 100) and then about (35.4, 35.4).
    const Case cases[] = {
        {{200, 100}, {0.5f, 0.5f}, {300, 300}, {100 * s, 50 * s}},  // beyond the corner
        {{200, 100}, {0.5f, 0.5f}, {30, 40}, {30, 40}},             // inside stays
        {{200, 100}, {0.5f, 0.5f}, {0, -80}, {0, -50}},             // clamped, inside the circle
        {{200, 100}, {0.5f, 0.5f}, {-150, 0}, {-100, 0}},           // on the circle exactly
        {{100, 100}, {0, 0}, {150, 150}, {50 / std::sqrt(2.0f), 50 / std::sqrt(2.0f)}},
        {{0, 0}, {0.5f, 0.5f}, {10, -10}, {0, 0}},  // a map of no size keeps its markers centred
    };
    auto& rect = *map->getComponent<RectTransform>();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.point.x << "," << c.point.y << " in " << c.size.x << "x" << c.size.y);
        rect.size = c.size;
        rect.pivot = c.pivot;
        Vec2 got = minimap->MoveInside(c.point);
        EXPECT_NEAR(got.x, c.expected.x, 1e-3);
        EXPECT_NEAR(got.y, c.expected.y, 1e-3);
        EXPECT_EQ(minimap->pointDebug, got);
    }
}

TEST_F(MiniMap, MarkersAreKeptInsideTheMapUnlessTheyMayLeaveIt) {
    // At zoom 2 both cars would land 1000 units out. The kept marker ends on the edge at 100, half
    // the map's width, while the free one stays at 1000.
    BlipGUI& kept = marker(&car("far", {500, 0, 0}));
    BlipGUI& free = marker(&car("far too", {0, 0, 500}));
    free.keepInBounds = false;
    settle();
    EXPECT_NEAR(placed(kept).x, 100, 1e-3);
    EXPECT_NEAR(placed(free).y, 1000, 1e-3);
}

TEST_F(MiniMap, MarkerScaleFollowsTheZoomButNeverDropsBelowItsFloor) {
    struct Case {
        float zoom, minScale;
        bool lockScale;
        float expected;
    };
    // Unless locked, the scale is the larger of zoom and floor: 0.5 with floor 1 gives 1, and 2
    // with floor 3 gives 3. The locked case keeps the 0.7 set beforehand, a value no other case
    // expects, so a scale left unwritten would show.
    const Case cases[] = {
        {0.5f, 1, false, 1}, {2, 1, false, 2}, {2, 3, false, 3}, {2, 1, true, 0.7f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " floor " << c.minScale);
        minimap->zoom = c.zoom;
        BlipGUI& b = marker(target);
        b.minScale = c.minScale;
        b.lockScale = c.lockScale;
        b.transform().setLocalScale({0.7f, 0.7f, 1});
        settle();
        Vec3 scale = b.transform().localScale();
        EXPECT_FLOAT_EQ(scale.x, c.expected);
        EXPECT_FLOAT_EQ(scale.y, c.expected);
        EXPECT_FLOAT_EQ(scale.z, 1);
        b.object().destroy();
    }
}

TEST_F(MiniMap, LockedRotationLeavesTheMarkerTurnedAsItWas) {
    // Unlocked, the car's heading of 90 would turn the marker to -90; the lock has to leave the 15
    // set by hand.
    BlipGUI& b = marker(&car("car", {0, 0, 10}, 90));
    b.lockRotation = true;
    b.transform().setLocalEulerAngles({0, 0, 15});
    settle();
    EXPECT_NEAR(angleGap(b.transform().localEulerAngles().z, 15), 0, 1e-3);
}

TEST_F(MiniMap, ThePlayersMarkerFollowsThePlayerInTheChosenCarsColour) {
    const Color colours[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    SceneObject& player = car("player car", {0, 0, 30});
    player.setTag(std::string(contract::kTagPlayer));
    // The marker starts without a Target and has to find the player by its tag, so the player is
    // tagged before the first frame runs. The lookup also fills in Target, which is checked below.
    BlipGUI& b = marker(nullptr);
    b.isPlayer = true;
    b.keepInBounds = false;
    b.carPlayer01 = colours[0];
    b.carPlayer02 = colours[1];
    b.carPlayer03 = colours[2];
    Image& image = *b.object().getComponent<Image>();
    for (int car : {0, 1, 2}) {
        game.gm().carSelected = car;
        settle();
        EXPECT_EQ(image.color, colours[car]) << "car " << car;
    }
    EXPECT_EQ(b.Target.get(), &player.transform());
    EXPECT_NEAR(placed(b).y, 60, 1e-3);
    game.gm().carSelected = 3;  // no such car: the colour stays
    settle();
    EXPECT_EQ(image.color, colours[2]);
}

TEST_F(MiniMap, WithoutAPlayerTheColourStepStopsAndTheLastPlaceStays) {
    LogCapture log;
    BlipGUI& b = marker(&car("car", {0, 0, 10}));
    b.isPlayer = true;
    Color before = b.object().getComponent<Image>()->color;
    // Index 1 would select carPlayer02, which is made green here. With no object tagged as the
    // player the image has to keep its earlier colour, yet placement still runs: 10 units ahead at
    // zoom 2 is 20.
    game.gm().carSelected = 1;
    b.carPlayer02 = {0, 1, 0, 1};
    settle();
    EXPECT_EQ(b.object().getComponent<Image>()->color, before);
    EXPECT_GE(log.count("Player"), 1) << "the missing player is logged";
    EXPECT_NEAR(placed(b).y, 20, 1e-3) << "the configured target is still shown";
}

TEST_F(MiniMap, AMarkerWhoseCarIsGoneOrWhoseMapHasNoTargetStaysWhereItIs) {
    LogCapture log;
    SceneObject& c = car("car", {0, 0, 10});
    BlipGUI& b = marker(&c);
    settle();
    EXPECT_NEAR(placed(b).y, 20, 1e-3);
    c.destroy();
    game.host.frame();
    // Moving the marker by hand tells staying put apart from being placed again: a marker still
    // following the old position would jump back to (0, 20).
    b.transform().setLocalPosition({7, 7, 0});
    settle();
    EXPECT_EQ(placed(b), Vec2(7, 7)) << "no car, nothing to place";
    EXPECT_EQ(log.lines.size(), 0u) << "a marker without a car is not an error";

    BlipGUI& other = marker(&car("other", {0, 0, 5}));
    // The log is shared by both halves of the test, so the target is removed only after the check
    // that nothing has been logged so far.
    minimap->target = nullptr;
    other.transform().setLocalPosition({3, 3, 0});
    settle();
    EXPECT_EQ(placed(other), Vec2(3, 3));
    EXPECT_GE(log.lines.size(), 1u) << "a map without a target cannot place markers";
}

TEST(CarTracker, FollowsTheCarAlongTheChosenWorldAxesAndKeepsItsHeight) {
    struct Case {
        bool horizontal, vertical;
        Vec3 expected;
    };
    // horizontal copies the car's x and vertical copies its z. The car's height of 9 differs from
    // the tracker's 2, so a copied y would fail each case.
    const Case cases[] = {{false, false, {1, 2, 3}},
                          {true, false, {5, 2, 3}},
                          {false, true, {1, 2, -3}},
                          {true, true, {5, 2, -3}}};
    for (const Case& c : cases) {
        Engine engine;
        HeadlessHost host(engine);
        engine.registerScene({0, "track", [](Scene&) {}, {}});
        engine.loadSceneNow(0);
        SceneObject& car = engine.createObject("car");
        car.transform().setPosition({5, 9, -3});
        SceneObject& parent = engine.createObject("turned parent");
        // Under a parent turned by 90 degrees local and world axes no longer agree, so a tracker
        // that wrote local coordinates would end in the wrong place.
        parent.transform().setRotation(angleAxis(90, kUp));
        SceneObject& o = engine.createObject("tracker", &parent);
        o.transform().setPosition({1, 2, 3});
        auto& tracker = o.addComponent<CarTracker>();
        tracker.car = &car.transform();
        tracker.horizontal = c.horizontal;
        tracker.vertical = c.vertical;
        host.frame();
        Vec3 p = o.transform().position();
        EXPECT_NEAR(p.x, c.expected.x, 1e-4) << c.horizontal << c.vertical;
        EXPECT_NEAR(p.y, c.expected.y, 1e-4);
        EXPECT_NEAR(p.z, c.expected.z, 1e-4);
    }
}
