/*
 * Loads a scene built from generated circuit geometry and checks that its objects mirror that
 * geometry: mesh renderers, checkpoints and path nodes. The expected values come from the same
 * geometry the builders were given, so scene and source are compared with each other. Each test
 * assembles an engine and scene of its own, while the geometry is shared between the tests.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "scenes/circuit/CircuitVisuals.h"

using namespace lap;

namespace {

// Generated on the first call and then kept, so the builders and the checks see the same mesh
// objects and pointer comparison works.
const CircuitGeometry& circuit() {
    static CircuitGeometry g = generateCircuitGeometry(loadCircuit(2));
    return g;
}

// A scene assembled from the circuit the way a race scene would do it.
struct Assembled {
    Engine engine;
    SceneObject* visuals = nullptr;
    SceneObject* path = nullptr;
    std::vector<SceneObject*> checkpoints;

    Assembled() {
        // The callback holds this and fills the members when the scene is built, so an Assembled
        // must stay where it was constructed.
        engine.registerScene({2,
                              "Race_01",
                              [this](Scene& s) {
                                  visuals = &buildCircuitVisuals(s, circuit());
                                  checkpoints = buildCheckpointObjects(s, circuit());
                                  path = &s.create("Path");
                                  buildPathNodes(s, circuit(), *path);
                              },
                              {}});
        engine.loadSceneNow(2);
    }
};

}  // namespace

TEST(CircuitVisuals, OneRendererPerPartUnderOneRoot) {
    Assembled a;
    ASSERT_NE(a.visuals, nullptr);
    EXPECT_EQ(a.visuals->name(), "Circuit");
    EXPECT_EQ(a.visuals->transform().childCount(), int(circuit().chunks.size()));
    auto renderers = a.visuals->getComponentsInChildren<MeshRenderer>();
    size_t parts = 0;
    for (const auto& c : circuit().chunks) parts += c.parts.size();
    // Fatal on a mismatch, because the loop below indexes renderers with a running counter. That
    // counter also fixes the order: chunk by chunk, and part by part within a chunk.
    ASSERT_EQ(renderers.size(), parts);
    size_t i = 0;
    for (const auto& c : circuit().chunks)
        for (const auto& p : c.parts) {
            // The geometry is shared, not copied; the material is the part's own.
            EXPECT_EQ(renderers[i]->mesh.get(), p.mesh.get());
            EXPECT_EQ(renderers[i]->material.surface, p.material.surface);
            EXPECT_EQ(renderers[i]->material.color, p.material.color);
            ++i;
        }
    // Meshes are in world coordinates: every object sits at the origin.
    for (MeshRenderer* r : renderers) EXPECT_EQ(r->transform().position(), Vec3(0));
}

TEST(CircuitVisuals, CheckpointsInDrivingOrderEachWithItsOwnTint) {
    Assembled a;
    const auto& cps = circuit().checkpoints;
    ASSERT_EQ(a.checkpoints.size(), cps.size());
    EXPECT_EQ(a.checkpoints.front()->name(), "Checkpoint (1)");
    EXPECT_EQ(a.checkpoints.back()->name(), "FinishLine");
    for (size_t i = 0; i < cps.size(); ++i) {
        EXPECT_LT(glm::length(a.checkpoints[i]->transform().position() - cps[i].pose.position),
                  1e-4f);
        ASSERT_NE(a.checkpoints[i]->getComponent<MeshRenderer>(), nullptr);
    }
    // Tinting the next checkpoint leaves the others as they were.
    a.checkpoints[2]->getComponent<MeshRenderer>()->setColor({255, 0, 0, 0.8f});
    EXPECT_FLOAT_EQ(a.checkpoints[1]->getComponent<MeshRenderer>()->color().a, 0.2f);
    EXPECT_FLOAT_EQ(a.checkpoints[3]->getComponent<MeshRenderer>()->color().a, 0.2f);
    EXPECT_TRUE(a.checkpoints[0]->getComponent<MeshRenderer>()->material.transparent());
}

TEST(CircuitVisuals, PathNodesAreChildrenInDrivingOrder) {
    Assembled a;
    const auto& nodes = circuit().pathNodes;
    ASSERT_EQ(a.path->transform().childCount(), int(nodes.size()));
    for (int i = 0; i < a.path->transform().childCount(); ++i) {
        Transform* t = a.path->transform().child(i);
        // Node names count from 0, whereas the checkpoint names start at 1.
        EXPECT_EQ(t->object().name(), "Node (" + std::to_string(i) + ")");
        EXPECT_LT(glm::length(t->position() - nodes[size_t(i)]), 1e-4f);
    }
}
