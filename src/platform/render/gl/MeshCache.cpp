/*
 * Keeps one GPU copy per mesh, found by the mesh's address, and refreshes it when the mesh
 * changes. get() compares the weak handle and revision, and calls upload() to pack vertices,
 * filter indices and fill the buffers. collect() frees the copies whose mesh is gone, and clear()
 * frees them all. These steps create and delete GL objects, so the context must be current.
 */
#include "platform/render/gl/MeshCache.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/render/MeshBuilder.h"

namespace lap::gl {

namespace {

struct Vertex {
    float pos[3];
    float normal[3];
    float uv[2];
    uint8_t color[4];
};
// 12 + 12 + 8 + 4 bytes: no padding, so the stride matches the packed fields.
static_assert(sizeof(Vertex) == 36);

uint8_t unorm(float v) {
    // NaN counts as 0, and adding 0.5 rounds to the nearest step: 0.5 becomes 128.
    return uint8_t(std::clamp(v != v ? 0.0f : v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

}  // namespace

// Records into whichever vertex array and GL_ARRAY_BUFFER are bound, so both must be bound before
// the call.
void setVertexLayout() {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, color)));
    // Per-instance model matrix and tint; the renderer points them into its instance buffer.
    for (GLuint a = kFirstInstanceAttribute; a < kFirstInstanceAttribute + kInstanceAttributes;
         ++a) {
        glEnableVertexAttribArray(a);
        // A divisor of 1 moves to the next value once per instance, not once per vertex.
        glVertexAttribDivisor(a, 1);
    }
}

const GpuMesh* MeshCache::get(const MeshPtr& mesh) {
    if (!mesh || mesh->indices.size() < 3 || mesh->positions.empty()) return nullptr;
    // First sight of an address creates an empty entry, whose expired handle leads straight to
    // upload().
    GpuMesh& g = meshes_[mesh.get()];
    // An address can be reused by a new mesh once the old one is gone: the weak handle
    // tells (while it lives, the mesh at this address is the one it was made from).
    if (g.source.expired() || g.revision != mesh->revision || !g.vao) {
        g.source = mesh;
        upload(g, *mesh);
    }
    // When no valid triangle was left the entry stays, so the mesh is not uploaded again until its
    // revision changes.
    return g.indexCount > 0 ? &g : nullptr;
}

void MeshCache::upload(GpuMesh& g, const Mesh& src) {
    // Meshes without normals are drawn faceted: each triangle gets its own corners.
    Mesh flat;
    const Mesh* m = &src;
    if (src.normals.size() != src.positions.size()) {
        flat = withFlatNormals(src);
        m = &flat;
    }
    size_t n = m->positions.size();
    // Optional arrays count only with one entry per vertex; otherwise uvs become 0 and colours
    // white.
    bool uvs = m->uvs.size() == n;
    bool colors = m->colors.size() == n;
    std::vector<Vertex> verts(n);
    for (size_t i = 0; i < n; ++i) {
        Vertex& v = verts[i];
        std::memcpy(v.pos, &m->positions[i], sizeof v.pos);
        std::memcpy(v.normal, &m->normals[i], sizeof v.normal);
        v.uv[0] = uvs ? m->uvs[i].x : 0.0f;
        v.uv[1] = uvs ? m->uvs[i].y : 0.0f;
        const Color c = colors ? m->colors[i] : Color{1, 1, 1, 1};
        v.color[0] = unorm(c.r);
        v.color[1] = unorm(c.g);
        v.color[2] = unorm(c.b);
        v.color[3] = unorm(c.a);
    }
    // Indices that point past the vertices would read garbage on the GPU: drop those triangles.
    std::vector<uint32_t> idx;
    idx.reserve(m->indices.size());
    // Leftover indices that form no whole triangle are ignored: of 7, the last is dropped.
    for (size_t i = 0; i + 2 < m->indices.size(); i += 3) {
        uint32_t a = m->indices[i], b = m->indices[i + 1], c = m->indices[i + 2];
        if (a < n && b < n && c < n) idx.insert(idx.end(), {a, b, c});
    }
    // A refreshed entry keeps its GL names and just gets new contents.
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(Vertex)), verts.data(),
                 GL_STATIC_DRAW);
    // The index buffer binding is stored in the vertex array, so this must come while g.vao is
    // bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
    setVertexLayout();
    // Unbinding keeps later index buffer binds from changing this mesh's vertex array.
    glBindVertexArray(0);
    g.indexCount = GLsizei(idx.size());
    g.hasUvs = uvs;
    g.revision = src.revision;
    g.bounds = meshBounds(src);
}

namespace {

void release(GpuMesh& g) {
    if (g.vao) glDeleteVertexArrays(1, &g.vao);
    if (g.vbo) glDeleteBuffers(1, &g.vbo);
    if (g.ibo) glDeleteBuffers(1, &g.ibo);
}

}  // namespace

void MeshCache::collect() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.source.expired()) {
            // The GL objects go first, since erasing the entry loses their names.
            release(it->second);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
}

void MeshCache::clear() {
    for (auto& [key, g] : meshes_) release(g);
    meshes_.clear();
}

}  // namespace lap::gl
