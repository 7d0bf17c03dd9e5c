#pragma once
// Scene objects made from a generated circuit. The race scene's assembly adds colliders,
// triggers and the race components to them through the physics and race code.
#include <vector>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "scenes/circuit/CircuitGeometry.h"

namespace lap {

// One root "Circuit" with a child per chunk, and below each a child per part carrying a
// MeshRenderer. Objects sit at the world origin: the meshes are in world coordinates.
SceneObject& buildCircuitVisuals(Scene& scene, const CircuitGeometry& geometry);

// One object per checkpoint, in driving order, at its pose, each with its own tintable
// gate renderer: "Checkpoint (1)" ... and the finish line "FinishLine" last.
std::vector<SceneObject*> buildCheckpointObjects(Scene& scene, const CircuitGeometry& geometry,
                                                 SceneObject* parent = nullptr);

// The path nodes as children "Node (0)", "Node (1)" ... of `root`, in driving order.
void buildPathNodes(Scene& scene, const CircuitGeometry& geometry, SceneObject& root);

}  // namespace lap
