/*
 * Turns finished circuit geometry into scene objects: the drawn chunks, the checkpoint gates and
 * the opponents' path nodes. The three functions just read the geometry, so it must be fully
 * generated first. buildCircuitVisuals creates the root object that the other two can hang their
 * objects under.
 */
#include "scenes/circuit/CircuitVisuals.h"

#include "platform/render/MeshRenderer.h"

namespace lap {

// Builds three levels: circuit, chunk, part. The meshes are in world coordinates, so no object
// here is given a position.
SceneObject& buildCircuitVisuals(Scene& scene, const CircuitGeometry& geometry) {
    SceneObject& root = scene.create("Circuit");
    for (const VisualChunk& chunk : geometry.chunks) {
        SceneObject& c = scene.create(chunk.name, &root);
        for (const VisualPart& part : chunk.parts) {
            SceneObject& o = scene.create(chunk.name + " " + part.name, &c);
            auto& r = o.addComponent<MeshRenderer>();
            r.mesh = part.mesh;
            r.material = part.material;
        }
    }
    return root;
}

// The result keeps driving order, so entry i belongs to geometry.checkpoints[i]. With 10
// checkpoints the names run from "Checkpoint (1)" to "Checkpoint (9)", then "FinishLine".
std::vector<SceneObject*> buildCheckpointObjects(Scene& scene, const CircuitGeometry& geometry,
                                                 SceneObject* parent) {
    std::vector<SceneObject*> out;
    for (size_t i = 0; i < geometry.checkpoints.size(); ++i) {
        const CheckpointVolume& cp = geometry.checkpoints[i];
        bool finish = i + 1 == geometry.checkpoints.size();
        SceneObject& o = scene.create(
            finish ? "FinishLine" : "Checkpoint (" + std::to_string(i + 1) + ")", parent);
        // The gate mesh is in the box's own frame, so this pose is what puts it on the track.
        o.transform().setPositionAndRotation(cp.pose.position, cp.pose.rotation);
        auto& r = o.addComponent<MeshRenderer>();
        r.mesh = cp.gate;
        r.material = geometry.checkpointMaterial;
        // The start gantry stands over the finish line: its gate, tinted like the others,
        // showed through the gantry's steel legs as translucent red bars near the camera.
        r.visible = !finish;
        out.push_back(&o);
    }
    return out;
}

// Names count from 0 here, matching the index in pathNodes.
void buildPathNodes(Scene& scene, const CircuitGeometry& geometry, SceneObject& root) {
    for (size_t i = 0; i < geometry.pathNodes.size(); ++i) {
        SceneObject& n = scene.create("Node (" + std::to_string(i) + ")", &root);
        n.transform().setPosition(geometry.pathNodes[i]);
    }
}

}  // namespace lap
