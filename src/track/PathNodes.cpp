/*
 * Flattens a transform tree into a list of path nodes, each parent ahead of its descendants.
 */
#include "track/PathNodes.h"

#include "platform/core/SceneObject.h"

namespace lap {

namespace {
void collect(const Transform& t, std::vector<Ref<Transform>>& out) {
    for (Transform* c : t.children()) {
        if (!c->object().activeInHierarchy()) continue;
        out.emplace_back(c);
        collect(*c, out);
    }
}
}  // namespace

std::vector<Ref<Transform>> collectPathNodes(const Transform& root) {
    std::vector<Ref<Transform>> out;
    // An inactive root gives an empty path.
    if (root.object().activeInHierarchy()) collect(root, out);
    return out;
}

}  // namespace lap
