#pragma once
// A line-following driver for the player's car. It steers and throttles through the
// virtual input layer's "Horizontal" and "Vertical" axes, exactly where a person's input
// enters, so the car is driven by the same controller code as in a real race.
// Skill (0..1) sets how hard it corners and brakes; the seed varies its line and pace.
// Stuck for good (no progress along its line for a while, or far off it) it asks the
// race for a rescue, as a person would press the rescue key.
#include <cstdint>
#include <vector>

#include "platform/core/SceneObject.h"
#include "vehicle/RacingLine.h"

namespace lap {

class Autopilot : public Cloneable<Autopilot> {
public:
    Ref<Transform> path;  // root of the racing-line nodes
    float skill = 0.8f;
    uint64_t seed = 1;
    float maxAngle = 30;  // the car's full-lock steer angle, degrees
    float wheelbase = 2.6f;
    float laneHalfWidth = 3.8f;    // how far from its line it may move to pass a car
    float rescueAfterSeconds = 8;  // asks for a rescue after this long without progress

    void onStart() override;
    // After the frame's updates, as a person's input arrives: the car reads the same request
    // through a whole frame, its physics steps and its frame step alike.
    void lateUpdate() override;
    void visitRefs(RefRemap& r) override { r(path); }

private:
    void buildProfile();
    float offsetAt(float s) const;
    void askForRescue(const Vec3& pos, float dt);
    RacingLine line_;
    std::vector<float> profile_;  // the speed it aims for at each 2 m of the line
    float progress_ = -1;
    float speed_ = 0;  // forward speed it last measured, m/s
    Vec3 lastPosition_{0.0f};
    bool havePosition_ = false;
    bool everMoved_ = false;
    float stuckFor_ = 0, reverseFor_ = 0;
    float progressMark_ = -1, noProgressFor_ = 0, offLineFor_ = 0;
    float offsetAmplitude_ = 0, offsetWavelength_ = 200, offsetPhase_ = 0, paceFactor_ = 1;
};

}  // namespace lap
