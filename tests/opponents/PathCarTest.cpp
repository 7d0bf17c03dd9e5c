/*
 * Checks how path nodes are gathered from a scene hierarchy and how the path is drawn for
 * debugging. Both work on the active objects below a root: the collector returns them in tree
 * order, and the drawing joins them into a loop with a sphere on each. The fixture loads an empty
 * scene, and tests add nodes at world positions.
 */
#include <gtest/gtest.h>

#include "opponents/PathCar.h"
#include "platform/core/Engine.h"
#include "track/PathNodes.h"

using namespace lap;

namespace {
struct PathFixture : ::testing::Test {
    Engine engine;
    SceneObject* root = nullptr;
    void SetUp() override {
        engine.registerScene({0, "Race", [](Scene&) {}, {}});
        engine.loadSceneNow(0);
        root = &engine.createObject("Path");
        // The root stands away from the origin, so including it among the nodes or taking it as a
        // starting point would change the expected lines.
        root->transform().setPosition({100, 0, 0});
    }
    SceneObject& node(const char* name, Vec3 p, SceneObject* parent = nullptr) {
        SceneObject& n = engine.createObject(name, parent ? parent : root);
        n.transform().setPosition(p);
        return n;
    }
    DebugDraw drawn() {
        DebugDraw d;
        // Drawing is switched on before the component is asked to draw, and the recorded shapes
        // are returned for inspection.
        d.setEnabled(true);
        root->getComponent<PathCar>()->onDrawDebug(d);
        return d;
    }
};
}  // namespace

TEST_F(PathFixture, NodesAreActiveDescendantsDepthFirstWithoutTheRoot) {
    SceneObject& a = node("a", {1, 0, 0});
    node("a1", {2, 0, 0}, &a);
    SceneObject& b = node("b", {3, 0, 0});
    node("b1", {4, 0, 0}, &b);
    node("c", {5, 0, 0});
    // Only b is switched off. b1 keeps its own flag but is skipped because its parent is inactive.
    b.setActive(false);
    auto nodes = collectPathNodes(root->transform());
    std::vector<std::string> names;
    for (auto& n : nodes) names.push_back(n->object().name());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "a1", "c"}))
        << "an inactive child and its children are left out";
}

TEST_F(PathFixture, DrawsAClosedLoopWithASphereOnEachNode) {
    root->addComponent<PathCar>().lineColor = {0, 1, 0, 1};
    node("a", {0, 0, 10});
    node("b", {10, 0, 10});
    node("c", {10, 0, 0});
    DebugDraw d = drawn();
    ASSERT_EQ(d.lines().size(), 3u);
    // Segment i runs from node i - 1 to node i, and segment 0 wraps round to start at the last
    // node.
    EXPECT_EQ(d.lines()[0].from, Vec3(10, 0, 0)) << "the first segment comes from the last node";
    EXPECT_EQ(d.lines()[0].to, Vec3(0, 0, 10));
    EXPECT_EQ(d.lines()[2].from, Vec3(10, 0, 10));
    ASSERT_EQ(d.spheres().size(), 3u);
    EXPECT_FLOAT_EQ(d.spheres()[1].radius, 0.3f);
    EXPECT_EQ(d.lines()[1].color, (Color{0, 1, 0, 1}));
}

TEST_F(PathFixture, OneNodeIsReachedFromTheOriginAndTwoNodesShareTheirSegment) {
    root->addComponent<PathCar>();
    node("only", {5, 0, 5});
    DebugDraw one = drawn();
    ASSERT_EQ(one.lines().size(), 1u);
    // A single node has no predecessor, so its line starts at the world origin and not at the node
    // itself or at the root.
    EXPECT_EQ(one.lines()[0].from, Vec3(0, 0, 0));
    EXPECT_EQ(one.lines()[0].color, (Color{0, 0, 0, 0}))
        << "no colour configured: all four channels 0";
    node("second", {6, 0, 6});
    DebugDraw two = drawn();
    ASSERT_EQ(two.lines().size(), 2u);
    // The two segments cover the same stretch in opposite directions: second to only, then only to
    // second.
    EXPECT_EQ(two.lines()[0].from, two.lines()[1].to);
    EXPECT_EQ(two.lines()[0].to, two.lines()[1].from);
}

TEST_F(PathFixture, NothingIsDrawnWithoutActiveNodes) {
    root->addComponent<PathCar>();
    node("hidden", {1, 1, 1}).setActive(false);
    DebugDraw d = drawn();
    EXPECT_TRUE(d.lines().empty());
    EXPECT_TRUE(d.spheres().empty());
}
