#pragma once
// The two circuit scenes, assembled from a circuit's data: the generated track with its
// colliders, checkpoints and finish line, the standings, the opponents' path and cars,
// the camera and sun, and the race screen.
#include <memory>

#include "platform/core/SceneObject.h"

namespace lap {

class Scene;
struct CircuitGeometry;

// What the race scene knows about its circuit, for the tools that watch a race (report,
// autopilot, minimap picture). On the "ENVIRONMENT" object.
class CircuitInfo : public Cloneable<CircuitInfo> {
public:
    std::shared_ptr<const CircuitGeometry> geometry;
    int circuitNumber = 0;
    Ref<Transform> path;  // root of the opponents' path nodes
};

// The generated geometry of circuit 2 or 3, made once per run (thread-safe; the loading
// scene prepares it off the main thread).
// Shared by every race on the circuit; `pictures` false for runs that draw nothing.
std::shared_ptr<const CircuitGeometry> circuitGeometry(int circuitNumber, bool pictures = true);

void assembleRaceScene(Scene& scene, int circuitNumber);

}  // namespace lap
