/*
 * Redraws the loop from freshly collected nodes on each debug draw, joining each node to the one
 * before it.
 */
#include "opponents/PathCar.h"

#include "platform/core/DebugDraw.h"
#include "track/PathNodes.h"

namespace lap {

void PathCar::onDrawDebug(DebugDraw& draw) {
    draw.setColor(lineColor);
    nodes = collectPathNodes(transform());
    for (size_t i = 0; i < nodes.size(); ++i) {
        Vec3 current = nodes[i]->position();
        Vec3 previous{0, 0, 0};
        // With two or more nodes, node 0 takes the last one as its predecessor, which closes the
        // loop.
        if (i > 0)
            previous = nodes[i - 1]->position();
        else if (nodes.size() >= 2)
            previous = nodes.back()->position();
        draw.line(previous, current);
        draw.wireSphere(current, 0.3f);
    }
}

}  // namespace lap
