#pragma once
// The ghost of the best lap: records the player's car pose at every physics step of each
// lap, keeps the lap that sets the circuit's lap record as `ghost-0N.bin` in the data
// folder, and drives a see-through copy of the player's car model along the kept lap from
// each lap's start. The copy has renderers only: no colliders, no body, nothing the race
// can touch. Its wheels roll with the distance it covers (they do not steer: the
// recording holds the body's pose only).
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "race/GhostLap.h"

namespace lap {

class GhostCar : public Cloneable<GhostCar> {
public:
    std::string folder;  // the data folder; empty records nothing
    bool show = true;    // draw the ghost (recording goes on without it)
    float alpha = 0.35f;

    void fixedUpdate() override;
    void update() override;

    // What it holds now, for checks.
    const std::optional<ghost::Recording>& kept() const { return kept_; }
    SceneObject* ghostObject() const { return ghost_; }
    int savedLaps() const { return saved_; }
    float rolled() const { return rolled_; }  // metres the ghost's wheels have rolled

private:
    void begin(int circuit);
    void buildGhost(SceneObject& car);
    bool race(class ScenePlayManager*& spm, SceneObject*& car, float& best);
    bool lapEnded(const class ScenePlayManager& spm, float best);

    int circuit_ = 0;
    bool racing_ = false;
    float laps_ = 0;
    float bestAtLapStart_ = 0;
    std::vector<ghost::Pose> lap_;
    std::optional<ghost::Recording> kept_;
    SceneObject* ghost_ = nullptr;
    int saved_ = 0;
    // A part of a wheel of the ghost: it turns about the axle through `centre` (the car's
    // x axis), from its pose at rest.
    struct WheelPart {
        Transform* part;
        Vec3 centre, offset;
        Quat rest;
        float radius;
    };
    std::vector<WheelPart> wheels_;
    float rolled_ = 0;
    void roll(float distance);
};

}  // namespace lap
