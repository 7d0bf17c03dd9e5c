#pragma once
// The inside of the player's car, seen only from the driver's seat: a dash with a speed
// and a rev gauge whose needles follow the car, a steering wheel that turns with the front
// wheels, the pillars, the headlining and a rear-view mirror showing the road behind. Shown while
// the main camera sits at the driver's eyes, and drawn with a near plane close enough for the dash.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/RearView.h"

namespace lap {

class SceneObject;
struct CarSpec;

class Cockpit : public Cloneable<Cockpit> {
public:
    Ref<SceneObject> interior;  // shown only from the driver's seat
    Ref<Transform> eyes;        // the cockpit camera's anchor
    Ref<Transform> steeringWheel;
    Ref<Transform> speedNeedle, revNeedle;
    Ref<RearView> rearView;         // the mirror's camera, on only from the driver's seat
    Ref<WheelCollider> frontWheel;  // whose steer angle the wheel follows
    float wheelTurns = 3;           // steering wheel angle per front-wheel angle
    float topSpeedKmh = 260;        // full sweep of the speed needle
    float topRpm = 700;             // full sweep of the rev needle (wheel rpm)
    float nearClip = 0.06f;         // the camera's near plane from the seat

    void onPreRender() override;
    void visitRefs(RefRemap& remap) override;

private:
    float outsideNear_ = -1;  // the camera's own near plane, put back outside
    int seatedShown_ = -1;    // whether the interior was last shown (-1: not yet set)
};

// Where the driver's eyes are in the car's frame: in the left seat, behind the windscreen.
Vec3 driverEyes(const CarSpec& spec);
// Builds the interior under `car` (a template or a live car) and the Cockpit that runs it.
Cockpit& addCockpit(SceneObject& car, const CarSpec& spec, SceneObject& eyes);

}  // namespace lap
