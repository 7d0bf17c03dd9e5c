#pragma once
// Everything a race scene needs from a circuit, generated from its data as plain data (no
// physics, no drawing): the drawn meshes in spatial chunks, the ground and barrier shapes
// for the physics, the checkpoint volumes, the opponents' path nodes, the start grid and
// the top-down picture for the minimap and the menu.
//
// Conventions: world x right, y up, z forward (north on the picture); uvs are in metres
// (u along the track, v across it, or world x and z for the terrain), and each material's
// textureScale says how many metres one repeat of its texture covers. Triangles wind as
// everywhere in the engine (Mesh.h): cross(b - a, c - a) points the way the face looks.
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/ui/Ui.h"
#include "scenes/circuit/CentreLine.h"
#include "scenes/circuit/CircuitData.h"

namespace lap {

struct CircuitPose {
    Vec3 position{0};
    Quat rotation = identityQuat();
};

// A box turned by `rotation` about its centre; halfExtents along its own x, y, z.
struct CircuitBox {
    Vec3 centre{0};
    Quat rotation = identityQuat();
    Vec3 halfExtents{0};
    bool contains(const Vec3& world, float margin = 0) const;
};

struct VisualPart {
    std::string name;  // "Asphalt", "Kerb", "Terrain" ...
    MeshPtr mesh;      // world coordinates
    Material material;
};

// One area of the circuit: a renderer can skip it when its bounds are out of sight.
struct VisualChunk {
    std::string name;
    Vec3 boundsMin{0}, boundsMax{0};
    std::vector<VisualPart> parts;
};

struct CheckpointVolume {
    float s = 0;          // distance along the track from the finish line
    CircuitPose pose;     // the box centre, facing along the track
    Vec3 halfExtents{0};  // across the road and run-off, 4 m high, along the track
    Vec3 surface{0};      // centre of the road under the box
    MeshPtr gate;         // tintable gate in the box's own frame
};

// How world positions map onto the top-down picture. Pixel rows run from the north edge
// (largest z) down; uv has v growing northwards (0 at the bottom row).
struct CircuitMap {
    TexturePtr picture;
    Vec2 worldMin{0};  // world x, z of the picture's south-west corner
    float metresPerPixel = 1;
    int size = 0;  // the picture is square

    float extent() const { return metresPerPixel * float(size); }     // metres across
    Vec2 centre() const { return worldMin + Vec2(0.5f * extent()); }  // world x, z
    Vec2 pixelOf(const Vec3& world) const;
    Vec2 uvOf(const Vec3& world) const;
    Vec3 worldOf(const Vec2& pixel) const;  // at height 0
};

struct CircuitGeometry {
    explicit CircuitGeometry(const CircuitData& d) : data(d), centre(d) {}

    CircuitData data;
    CentreLine centre;

    std::vector<VisualChunk> chunks;
    MeshPtr groundCollision;                    // road, run-off and nearby terrain
    std::vector<CircuitBox> barriers;           // both sides, overlapping: no gap anywhere
    std::vector<CheckpointVolume> checkpoints;  // in driving order; the last is the finish line
    std::vector<Vec3> pathNodes;                // racing line, closed loop from just past the grid
    std::vector<CircuitPose> grid;              // 5 slots on the road surface; 0 is the pole
    CircuitMap map;

    Material checkpointMaterial;  // faint red, translucent; copied per renderer

    float length() const { return centre.length(); }
    CircuitPose playerStart() const { return grid.at(size_t(data.grid.playerSlot)); }
    // Opponent numbers 1 to 4.
    CircuitPose opponentStart(int number) const {
        return grid.at(size_t(data.grid.opponentSlots.at(size_t(number - 1))));
    }
    // Distance along the track (from the finish line) of the nearest centre-line point.
    float distanceAlong(const Vec3& world) const { return centre.nearest(world).s; }
    TrackPoint nearest(const Vec3& world) const { return centre.nearest(world); }
    Vec3 directionAt(float s) const { return centre.directionAt(s); }
    bool isOnCircuit(const Vec3& world) const { return centre.isOnCircuit(world); }

    size_t visualTriangleCount() const;
};

// `pictures` false leaves the minimap picture without pixels (see drawCircuitMap).
CircuitGeometry generateCircuitGeometry(const CircuitData& data, bool pictures = true);

}  // namespace lap
