#pragma once
// What one frame draws, sorted into instanced batches: renderers that share a mesh and a
// surface are drawn in one call (software GL pays dearly per call), opaque batches near
// to far so hidden pixels are skipped, translucent ones far to near, one per renderer.
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Material.h"
#include "platform/render/RenderMath.h"

namespace lap {
class Engine;
}

namespace lap::gl {

struct GpuMesh;
class MeshCache;

// One instance as the mesh shaders read it: model matrix columns, then the tint.
struct Instance {
    Mat4 model;
    Vec4 tint;
};
static_assert(sizeof(Instance) == 80);

struct Batch {
    const GpuMesh* mesh = nullptr;
    Material material;  // surface, texture scale and sides of every instance
    bool mirrored = false;
    size_t first = 0, count = 0;  // range in instances()
    float key = 0;                // the nearest instance's sort distance
    bool pastShadows = false;     // every instance lies wholly past the shadowed distance
};

class DrawBatches {
public:
    // Collects every active, visible MeshRenderer; uploads meshes through `meshes`. With a
    // light matrix, also collects the shadow casters that fall in its volume, and marks
    // the batches that lie wholly farther than `shadowDistance` from the eye (where the
    // map's shadows have faded out), which may be drawn without the shadow lookup.
    void gather(Engine& engine, MeshCache& meshes, const Frustum& view, const Vec3& eye,
                float drawDistance, const Mat4* lightViewProj, float shadowDistance = 0);

    const std::vector<Instance>& instances() const { return instances_; }
    const std::vector<Batch>& opaque() const { return opaque_; }
    const std::vector<Batch>& transparent() const { return transparent_; }
    const std::vector<Batch>& casters() const { return casters_; }
    int culled() const { return culled_; }

private:
    struct Item {
        const GpuMesh* mesh;
        const Material* material;
        Mat4 world;
        float key;
        bool mirrored;
        bool pastShadows;
    };
    void group(std::vector<Item>& items, std::vector<Batch>& out, bool byMaterial);

    std::vector<Item> opaqueItems_, transparentItems_, casterItems_;
    std::vector<Instance> instances_;
    std::vector<Batch> opaque_, transparent_, casters_;
    int culled_ = 0;
};

}  // namespace lap::gl
