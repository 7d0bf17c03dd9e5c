#include "track/RayCasts.h"

#include "platform/core/DebugDraw.h"
#include "platform/core/Engine.h"
#include "platform/core/Require.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace lap {

void RayCasts::classify(float y, bool& up, bool& down, bool& flat) {
    if (y > 0.05f) {
        up = true;
        down = false;
        flat = false;
    } else if (y < -0.05f) {
        up = false;
        down = true;
        flat = false;
    } else if (y > -0.05f && y < 0.05f) {
        up = false;
        down = false;
        flat = true;
    }
}

void RayCasts::visitRefs(RefRemap& r) {
    r(body_);
}

void RayCasts::RayCasting() {
    Transform& t = transform();
    Vec3 origin = t.position();
    Vec3 up = t.up();
    Vec3 down = -up * 0.6f;  // only the debug line's length depends on the 0.6
    PhysicsWorld& physics = *require(physicsOf(engine()), "physics world");
    DebugDraw& debug = engine().debugLines();
    // The probe sits inside its car's body box with the cabin above it, so the ray never
    // hits its own car: skipping that car spares posing and testing its boxes every step.
    if (!body_) body_ = object().getComponentInParent<RigidBody>();
    RayQuery query;
    query.ignoreBody = body_.get();
    RaycastHit hit;
    if (physics.raycast(origin, down, hit, query)) {
        distanceDwn = hit.distance;
        // The quarter turn about the right axis that takes the probe's up to its forward.
        normalDwn = angleAxis(90.0f, t.right()) * hit.normal;
        // Published for the debug view only: nothing in the game reads it.
        if (engine().drawn()) angleSlope = angleBetween(t.rotation(), lookRotation(normalDwn, kUp));
        classify(normalDwn.y, onSlopeUp, onSlopeDown, onFlat);
        debug.line(origin, origin + normalDwn, Color{1, 0, 0, 1});
    }
    Vec3 from = origin + up * 0.15f;
    debug.line(from, from + down, Color{0, 1, 0, 1});
}

}  // namespace lap
