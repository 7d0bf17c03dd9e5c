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
    std::vector<Vec3> normals;   // one per position (may be empty: the renderer derives flat normals)
    std::vector<Vec2> uvs;       // one per position in world units (see Material::textureScale), or empty
    std::vector<Color> colors;   // one per position (vertex tint, multiplies the material), or empty
    std::vector<uint32_t> indices;  // triangles, counter-clockwise seen from outside

    size_t triangleCount() const { return indices.size() / 3; }
    // Bumped whenever the data changes, so the renderer knows to upload it again.
    uint64_t revision = 0;
    void changed() { ++revision; }
};
using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace lap
