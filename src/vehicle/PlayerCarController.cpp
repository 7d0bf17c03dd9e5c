/*
 * Runs the player's car from two steps. The frame step refreshes the readout, writes the hold
 * brake or releases the brakes, derives the sound speed from the rear wheel and passes steering
 * and torque to the wheels; the physics step hands over to the variant. onCreate() must have
 * collected the sound layers and onStart() the wheels before the frame step runs, since
 * setBrakes() and layer() throw when their lists are too short.
 */
#include "vehicle/PlayerCarController.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "race/ScenePlayManager.h"
#include "state/GameManager.h"
#include "state/RaceMenuFlags.h"
#include "state/SceneContract.h"
#include "vehicle/RigidbodyDynamics.h"
#include "vehicle/WheelSpeed.h"
#include "vehicle/WheelVisuals.h"

namespace lap {

// Only speeds between 0 and 0.05 are forced to 0, which keeps the readout still on a resting car;
// 10 m/s with factor 17 gives 170.
float PlayerCarController::displayedSpeed(float s, float factor) {
    return s > 0 && s < 0.05f ? 0.0f : s * factor;
}

DriveInput PlayerCarController::driveInput() const {
    return playerDriveInput(engine().service<Input>());
}

void PlayerCarController::setBrakes(float brake) {
    if (wheels.size() < 4) throw MissingCollaborator("four wheel colliders");
    for (size_t i = 0; i < 4; ++i) wheels[i]->brakeTorque = brake;
}

// The cast turns a negative index into a huge one, so the single comparison rejects both ends.
AudioSource& PlayerCarController::layer(int i) const {
    if (size_t(i) >= carSound.size())
        throw MissingCollaborator("engine sound layer " + std::to_string(i));
    return *carSound[size_t(i)];
}

void PlayerCarController::onCreate() {
    for (int n = 1; n <= contract::kEngineClipCount; ++n) {
        std::string name = contract::engineClipName(n);
        SceneObject* o = require(find(name), name.c_str());
        AudioSource& source =
            *require(o->getComponent<AudioSource>(), ("AudioSource on " + name).c_str());
        // Clip n lands at index n - 1, the layer number engineLayer() expects.
        carSound.push_back(&source);
        source.play();
    }
    // Has to follow the loop, because it reaches for all sixteen layers.
    CarSounds();
}

void PlayerCarController::CarSounds() {
    RaceMenuFlags& menu = menuFlags_.get(*this);
    if (engineSilent(menu, GameManager::GM->soundOff)) {
        // Pitch 0 does the silencing, so the next refresh only has to set pitch and volume again,
        // with no restart of the sources.
        for (int i = 0; i < 16; ++i) layer(i).setPitch(0);  // volumes stay as they were
        return;
    }
    for (int i = 0; i < 16; ++i) {
        AudioSource& s = layer(i);
        s.setPitch(1);
        LayerSetting set = engineLayer(i, soundRPM, MinRpmTable, NormalRpmTable, MaxRpmTable,
                                       PitchingTable, RangeDivider);
        if (!set.keepVolume) s.setVolume(set.volume);
        s.setPitch(set.pitch);
    }
}

void PlayerCarController::onStart() {
    CarSounds();
    firstActivationExtra();
    // Emptied first so that no wheel is listed twice.
    wheels.clear();
    for (WheelCollider* w : object().getComponentsInChildren<WheelCollider>()) wheels.push_back(w);
    // Posed at once, so the car does not stand without wheels through the countdown (the
    // frame step poses them only once the car may be driven).
    if (wheelShape) attachWheelVisuals(engine(), *wheelShape, wheels);
    // Sound start: every layer but the base silent, then all sixteen from the top.
    for (int i = 1; i < 16; ++i) layer(i).setVolume(0);
    for (int i = 0; i < 16; ++i) layer(i).play();
}

void PlayerCarController::update() {
    speedometer();
    const ScenePlayManager& spm = standingsOf(*this);
    // Outside the hold this also clears the coasting brake every frame; physicsStep() sets it
    // again while it applies.
    setBrakes(spm.stopCarPlayer ? holdBrake() : 0.0f);
    wheelRPM = wheelRpmFromRotation(wheelRear->rpm());
    // The absolute value makes reversing sound like driving forward at the same wheel speed.
    soundRPM = roundHalfEven(std::abs(wheelRPM));
    DriveInput drive = driveInput();
    // The full lock stays in force when the option is off or the car has no RigidbodyDynamics.
    float lock = maxAngle;
    if (GameManager::GM && GameManager::GM->speedSteering)
        if (const RigidbodyDynamics* body = getComponent<RigidbodyDynamics>())
            lock = speedSensitiveLock(maxAngle, body->speed);
    angle = lock * drive.steer;
    torque = maxTorque * drive.throttle;
    // The sound refresh depends only on soundRPM and the switches: once a frame is enough
    // (while there are wheels, even when the car is held).
    if (!wheels.empty()) CarSounds();
    // While blocked, angle and torque are still updated for their readers, but the wheels are not
    // given them.
    if (spm.blockAction) return;
    for (const Ref<WheelCollider>& w : wheels) {
        driveWheel(*w, angle, torque);
        if (wheelShape && engine().drawn()) {
            Transform& wt = w->transform();
            if (wt.childCount() == 0)
                throw MissingCollaborator("visual wheel under " + wt.object().name());
            poseVisualWheel(*w);
        }
    }
}

void PlayerCarController::fixedUpdate() {
    // Skipped after the finish so that the variant's coasting brake cannot overwrite the hold
    // brake.
    if (standingsOf(*this).stopCarPlayer) return;
    physicsStep();
}

// Covers the four reference fields of this class; a variant with references of its own calls this
// and then adds them.
void PlayerCarController::visitRefs(RefRemap& remap) {
    remap(wheelRear);
    remap(wheels);
    remap(wheelShape);
    remap(carSound);
}

}  // namespace lap
