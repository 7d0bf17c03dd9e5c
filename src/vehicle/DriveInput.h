#pragma once
// What a driver asks of a car: steering and throttle, in the car's own terms. Every driver
// fills one. The player's car has two at once: the devices (keyboard, controller) and the
// virtual layer (on-screen controls, the autopilot), both through the input axes
// "Horizontal" and "Vertical"; the opponents fill theirs from the node they chase. The car
// controllers apply it where they always have: steering and drive torque in the frame
// step, the coasting brake and the second circuit's hill push in the physics step.
namespace lap {

class Input;
class WheelCollider;

struct DriveInput {
    float steer = 0;     // -1 full lock left .. 1 full lock right
    float throttle = 0;  // -1 .. 1 of the car's torque; below 0 it brakes, then reverses
    // Some driver presses forward, even one that another overrides: the hill push goes
    // by this, not by the throttle the wheels get.
    bool forward = false;
};

// The game's rules for putting drivers together and for what a drive input means.

// Axis by axis, the devices' value wherever it is not 0, else the virtual layer's: a key
// or a stick overrides the on-screen controls and the autopilot while it is held.
inline float devicesFirst(float devices, float virtualLayer) {
    return devices != 0 ? devices : virtualLayer;
}

// The player's car: steering and throttle devices first; forward when either presses it.
inline DriveInput combinePlayerDrivers(const DriveInput& devices, const DriveInput& virtualLayer) {
    DriveInput d;
    d.steer = devicesFirst(devices.steer, virtualLayer.steer);
    d.throttle = devicesFirst(devices.throttle, virtualLayer.throttle);
    d.forward = devices.forward || virtualLayer.forward;
    return d;
}

// No pedal at all, from any driver: the car coasts (and the coasting brake may hold it).
inline bool coasting(const DriveInput& d) {
    return d.throttle == 0;
}

// The two drivers of the player's car as the input axes hold them (all 0 without input),
// put together by the rule above.
DriveInput playerDriveInput(const Input* input);
// A driver of the virtual layer (the autopilot) hands its drive input to the axes.
void setVirtualDrive(Input& input, const DriveInput& drive);

// Speed-sensitive steering (an option of the player's car): the full lock narrows as the
// car gathers speed. The tightest circle the tyres hold at speed v takes wheelbase x grip
// x g / v^2 radians of lock, and the front tyres turn their peak slip angle on top of it;
// the lock is `share` of that sum. On the game's cars the tyres reach their grip at about
// 12 degrees from 11 m/s up, and a wider lock only scrubs speed; with 0.55 the lock is
// about 10 degrees at 12 m/s, where the tightest corners are taken, and 6.6 at 20 m/s, so
// a key held at speed turns the car at about half its grip. Full lock below about 5 m/s;
// never more than the car's own `maxAngle` (degrees, as the result).
struct SpeedSteering {
    float reach = 27.5f;    // wheelbase x grip x g of the game's cars, m^2/s^2 (2.55 x 1.1 x g)
    float peakSlip = 8.0f;  // degrees: the cars' tyres give their most grip there
    float share = 0.55f;
};
float speedSensitiveLock(float maxAngle, float speed, const SpeedSteering& s = {});

// A wheel's share of a drive: front wheels (z > 0) steer, rear ones (z < 0) drive, a wheel
// at z = 0 does neither.
void driveWheel(WheelCollider& w, float steerAngle, float motorTorque);

}  // namespace lap
