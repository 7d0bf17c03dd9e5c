#pragma once
// What the two player-car controllers share (RearWheelDrive on the first circuit,
// RearWheelDrive02 on the second): the drive input (vehicle/DriveInput.h) turned into a
// steer angle on the front wheels and a motor torque on the rear ones, the race's hold orders, the
// visual wheels, the wheel speed and the sixteen-layer engine sound. Each variant adds its own
// physics step, hold brake and speed readout factor.
//
// Wheel roles come from each wheel collider's position relative to its parent: z > 0 is a
// front (steered) wheel, z < 0 a rear (driven) one, z = 0 neither; x > 0 is a right-hand
// wheel. The brakes are written to the first four wheels of the list.
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/WheelCollider.h"
#include "state/MenuFlagsLookup.h"
#include "vehicle/DriveInput.h"
#include "vehicle/EngineSound.h"

namespace lap {

class ScenePlayManager;

class PlayerCarController : public Component {
public:
    Ref<WheelCollider> wheelRear;
    RefList<WheelCollider> wheels;
    float maxAngle = 30;
    float maxTorque = 300;
    Ref<SceneObject> wheelShape;

private:
    MenuFlagsLookup menuFlags_;
    float angle = 0;
    float torque = 0;

public:
    float wheelRPM = 0;
    float soundRPM = 0;
    SoundTable MinRpmTable = EngineSoundTables::initialMin();
    SoundTable NormalRpmTable = EngineSoundTables::initialNormal();
    SoundTable MaxRpmTable = EngineSoundTables::initialMax();
    SoundTable PitchingTable = EngineSoundTables::initialPitching();
    float RangeDivider = 4;
    std::vector<Ref<AudioSource>> carSound;

    // Refreshes the engine sound from soundRPM, or silences it while the race is paused,
    // the game's sound is off or the in-race menu asks for car silence.
    void CarSounds();
    // Refreshes the displayed speed from the body's measured speed.
    virtual void speedometer() = 0;

    void onCreate() override;     // builds and starts the sound sources
    void onStart() override;      // first activation
    void update() override;       // frame step
    void fixedUpdate() override;  // physics step
    void visitRefs(RefRemap& remap) override;

    float currentAngle() const { return angle; }
    float currentTorque() const { return torque; }

protected:
    // The brake torque that holds the car after the player has finished.
    virtual float holdBrake() const = 0;
    // Between the first sound refresh and the wheel list at first activation.
    virtual void firstActivationExtra() {}
    // The variant's physics step; only called while the player has not finished.
    virtual void physicsStep() = 0;
    // speedOnKmh of a measured speed: 0 below 0.05 m/s, else speed x factor.
    static float displayedSpeed(float speed, float factor);

    // What the player's drivers ask for now (devices first, see DriveInput.h): read once
    // by the frame step and once by each physics step.
    DriveInput driveInput() const;
    void setBrakes(float torque);
    AudioSource& layer(int i) const;
};

}  // namespace lap
