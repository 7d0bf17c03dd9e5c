#pragma once
// What both opponent drivers share: the wheels and their visuals, the node list, the
// engine sound switch, and the tail of every physics step (wheel speed, sound, steering
// toward the current node, node advance, wheel loop). The variants add their own push
// and braking in front of it.
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/SceneObject.h"
#include "state/MenuFlagsLookup.h"

namespace lap {

class WheelCollider;
class ScenePlayManager;

class OpponentDriver : public Component {
public:
    OpponentDriver() = default;
    OpponentDriver(const OpponentDriver&) = default;

    Ref<WheelCollider> wheelRear;
    std::vector<Ref<WheelCollider>> wheels;
    float maxAngle = 45;
    float maxTorque = 175;
    Ref<SceneObject> wheelShape;
    float wheelRPM = 0;
    float soundRPM = 0;
    Ref<AudioSource> carSound;
    AudioClipPtr ralenti;
    AudioClipPtr maxSpeed;
    Ref<Transform> path;
    std::vector<Ref<Transform>> nodes;
    int currentNode = 0;
    int carNumber = 0;

protected:
    bool started = false;

public:
    void update() override { CarSounds(); }
    void CarSounds();
    void visitRefs(RefRemap& r) override;
    // Whether the car has passed its node (and goes on to the next): it came within the
    // reach distance, or the node is behind it while the next node is nearer.
    static bool nodePassed(const Transform& car, const Vec3& node, const Vec3& next,
                           float reachDistance);

protected:
    // First activation, with the variant's centre-of-mass step between sound and wheels.
    void setUp();
    virtual void lowerCentreOfMass() {}
    // The shared tail of a physics step. `slotStop` is the slot's stop flag, or null when
    // the opponent number selects no slot (no sound switching then).
    void driveTail(ScenePlayManager& spm, const bool* slotStop, float reachDistance);

    void brakeFirstFour(float front, float rear);
    // The nearest path node in front of the car becomes its current node.
    void aimAhead();

private:
    MenuFlagsLookup menuFlags_;
    Vec3 lastPosition_{0.0f};
    bool havePosition_ = false;
};

}  // namespace lap
