/*
 * Walks the engine's mesh renderers once and sorts them into opaque, translucent and
 * shadow-casting items, which then become batches. Every batch is a range in the shared instances_
 * array, filled in the order opaque, translucent, casters. Each gather() rebuilds all of it, so
 * ranges from an earlier call no longer hold.
 */
#include "platform/render/gl/DrawBatches.h"

#include <algorithm>
#include <optional>
#include <tuple>

#include "platform/core/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/gl/MeshCache.h"

namespace lap::gl {

namespace {

// The colour travels with each instance and is no part of groupKey(), so renderers that differ
// only in colour can share a call.
Vec4 tintOf(const Material& m) {
    Color c = m.clampedColor();
    return {c.r, c.g, c.b, c.a};
}

// Renderers that may share one call: same mesh, same surface, same sides and winding.
auto groupKey(const GpuMesh* mesh, const Material& m, bool mirrored, bool pastShadows,
              bool byMaterial) {
    // Casters are grouped by mesh alone: the other fields are constants, so they never split a
    // batch.
    return byMaterial ? std::make_tuple(mesh, int(m.surface), m.textureScale, m.doubleSided,
                                        mirrored, pastShadows)
                      : std::make_tuple(mesh, 0, 0.0f, false, false, false);
}

}  // namespace

void DrawBatches::gather(Engine& e, MeshCache& meshes, const Frustum& view, const Vec3& eye,
                         float drawDistance, const Mat4* lightViewProj, float shadowDistance) {
    opaqueItems_.clear();
    transparentItems_.clear();
    casterItems_.clear();
    instances_.clear();
    opaque_.clear();
    transparent_.clear();
    casters_.clear();
    culled_ = 0;
    std::optional<Frustum> light;
    if (lightViewProj) light.emplace(*lightViewProj);
    e.forEach<MeshRenderer>([&](MeshRenderer& r) {
        if (!r.visible || !r.mesh || !r.isActiveAndEnabled()) return;
        const GpuMesh* g = meshes.get(r.mesh);
        // A mesh with nothing to draw is skipped here and does not count as culled.
        if (!g) return;
        const Mat4& world = r.transform().localToWorld();
        BoundingSphere s = transformBounds(g->bounds, world);
        float dist = glm::length(s.center - eye);
        bool mirrored = mirrors(world);
        bool translucent = r.material.transparent();
        // Casters are collected before the camera test, because an object out of view can still
        // throw a shadow into it.
        if (light && !translucent && r.material.castsShadow && light->intersects(s))
            casterItems_.push_back({g, &r.material, world, 0, false, false});
        // The nearest point of the bounds decides: at distance 210 with radius 20, a mesh is still
        // drawn for a limit of 200.
        if (dist - s.radius > drawDistance || !view.intersects(s)) {
            ++culled_;
            return;
        }
        bool pastShadows = light && dist - s.radius >= shadowDistance;
        if (translucent)
            transparentItems_.push_back({g, &r.material, world, dist, mirrored, pastShadows});
        // Sorting by the far side of the bounds puts the big ground pieces last, so the
        // road, cars and props in front of them hide their pixels before they are shaded.
        else
            opaqueItems_.push_back({g, &r.material, world, dist + s.radius, mirrored, pastShadows});
    });
    group(opaqueItems_, opaque_, true);
    // group() leaves batches in key order, which puts equal surfaces together but says nothing of
    // distance, so they are sorted again by their nearest instance.
    std::sort(opaque_.begin(), opaque_.end(),
              [](const Batch& a, const Batch& b) { return a.key < b.key; });
    std::sort(transparentItems_.begin(), transparentItems_.end(),
              [](const Item& a, const Item& b) { return a.key > b.key; });
    // Each translucent item keeps a batch of its own, since merging equal ones would break the
    // far-to-near order blending needs.
    for (const Item& it : transparentItems_) {
        Batch b;
        b.mesh = it.mesh;
        b.material = *it.material;
        b.mirrored = it.mirrored;
        b.pastShadows = it.pastShadows;
        b.first = instances_.size();
        b.count = 1;
        b.key = it.key;
        instances_.push_back({it.world, tintOf(*it.material)});
        transparent_.push_back(b);
    }
    group(casterItems_, casters_, false);
}

void DrawBatches::group(std::vector<Item>& items, std::vector<Batch>& out, bool byMaterial) {
    // Equal keys must end up side by side, because the loop below only merges neighbours. Within a
    // key the nearest item comes first.
    std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
        auto ka = groupKey(a.mesh, *a.material, a.mirrored, a.pastShadows, byMaterial);
        auto kb = groupKey(b.mesh, *b.material, b.mirrored, b.pastShadows, byMaterial);
        if (ka != kb) return ka < kb;
        return a.key < b.key;
    });
    for (size_t i = 0; i < items.size();) {
        size_t j = i;
        auto k = groupKey(items[i].mesh, *items[i].material, items[i].mirrored,
                          items[i].pastShadows, byMaterial);
        Batch b;
        b.mesh = items[i].mesh;
        // For casters this is just the first item's material, as one batch may mix several.
        b.material = *items[i].material;
        b.mirrored = items[i].mirrored;
        b.pastShadows = byMaterial && items[i].pastShadows;
        b.first = instances_.size();
        b.key = items[i].key;
        while (j < items.size() && groupKey(items[j].mesh, *items[j].material, items[j].mirrored,
                                            items[j].pastShadows, byMaterial) == k) {
            instances_.push_back({items[j].world, tintOf(*items[j].material)});
            b.key = std::min(b.key, items[j].key);
            ++j;
        }
        // The items from i up to j were appended in one run, so first and count describe them
        // exactly.
        b.count = j - i;
        out.push_back(b);
        i = j;
    }
}

}  // namespace lap::gl
