/*
 * Copies the car's world x, z or both on each update, leaving the other coordinates alone.
 */
#include "hud/CarTracker.h"

namespace lap {

void CarTracker::update() {
    if (horizontal) {
        Vec3 own = transform().position();
        transform().setPosition({car->position().x, own.y, own.z});
    }
    if (vertical) {
        Vec3 own = transform().position();
        transform().setPosition({own.x, own.y, car->position().z});
    }
}

}  // namespace lap
