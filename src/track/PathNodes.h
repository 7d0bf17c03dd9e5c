#pragma once
// The node rule of an opponent's racing line: every active transform below the path root,
// at any depth, depth-first in hierarchy order, without the root itself. Reordering the
// children reorders the path; an inactive child and everything below it are left out.
#include <vector>

#include "platform/core/Ref.h"

namespace lap {

class Transform;

std::vector<Ref<Transform>> collectPathNodes(const Transform& root);

}  // namespace lap
