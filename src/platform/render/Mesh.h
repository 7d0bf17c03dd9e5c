#pragma once
// Triangle meshes as plain data: what the scene assembly generates and what the renderer
// uploads. The same generated geometry can feed the physics (static triangle meshes).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace lap {

struct Mesh {
    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3>
        normals;  // one per position (may be empty: the renderer derives flat normals)
    std::vector<Vec2>
        uvs;  // one per position in world units (see Material::textureScale), or empty
    std::vector<Color> colors;  // one per position (vertex tint, multiplies the material), or empty
    // Triangles wound so that cross(b - a, c - a) points out of the face. The world is
    // left-handed, so seen from outside the corners turn clockwise on the screen.
    std::vector<uint32_t> indices;

    size_t triangleCount() const { return indices.size() / 3; }
    // Bumped whenever the data changes, so the renderer knows to upload it again.
    uint64_t revision = 0;
    void changed() { ++revision; }
};
using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace lap
