#pragma once
// GPU copies of the game's meshes, uploaded on first use and again when a mesh's
// revision changes; dropped once the game no longer holds the mesh.
#include <epoxy/gl.h>

#include <memory>
#include <unordered_map>

#include "platform/render/Mesh.h"
#include "platform/render/RenderMath.h"

namespace lap::gl {

struct GpuMesh {
    std::weak_ptr<Mesh> source;
    uint64_t revision = 0;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    bool hasUvs = false;
    BoundingSphere bounds;  // in the mesh's own space
};

class MeshCache {
public:
    // GL objects are freed by clear(), which needs the context: the renderer calls it
    // before the context goes.
    ~MeshCache() = default;
    // The up-to-date GPU copy, or null for a mesh with no triangles.
    const GpuMesh* get(const MeshPtr& mesh);
    // Frees the copies of meshes nobody holds any more.
    void collect();
    void clear();

private:
    void upload(GpuMesh& g, const Mesh& m);
    std::unordered_map<const Mesh*, GpuMesh> meshes_;
};

// Attributes 4..7: model matrix columns; 8: tint (see the mesh shaders).
inline constexpr GLuint kFirstInstanceAttribute = 4;
inline constexpr GLuint kInstanceAttributes = 5;

// Binds the attribute layout of a GpuMesh vertex buffer on the bound VAO.
void setVertexLayout();

}  // namespace lap::gl
