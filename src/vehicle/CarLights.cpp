/*
 * Recolours the tail lights before drawing from the wheels' current torques and spin, keeping no
 * state between frames.
 */
#include "vehicle/CarLights.h"

#include "platform/core/SceneObject.h"

namespace lap {

bool CarLights::isBraking(const std::vector<WheelCollider*>& wheels) {
    for (const WheelCollider* w : wheels) {
        if (w->brakeTorque > 1.0f) return true;
        // Half a turn a second either way counts as rolling.
        float spin = w->rpm();
        // Torque -200 at 100 rpm is braking; at 20 rpm it already counts as pulling away in
        // reverse.
        if ((w->motorTorque < -1.0f && spin > 30.0f) || (w->motorTorque > 1.0f && spin < -30.0f))
            return true;
    }
    // An empty wheel list also ends here, giving the running colour.
    return false;
}

void CarLights::onPreRender() {
    if (!tailLights) return;
    bool on = isBraking(object().getComponentsInChildren<WheelCollider>());
    tailLights->setColor(on ? braking : running);
}

void CarLights::visitRefs(RefRemap& remap) {
    remap(tailLights);
}

}  // namespace lap
