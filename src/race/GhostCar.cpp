/*
 * The physics step is the clock of both recording and playback: the number of poses gathered in
 * the current lap is also the index into the kept lap. race() finds the objects a call needs and
 * loads the kept lap the first time all are there. lapEnded() watches the player's lap count,
 * keeps or drops the finished lap's poses and starts an empty list. buildGhost() makes the copy of
 * the car once, and roll() turns its wheels as it moves.
 */
#include "race/GhostCar.h"

#include <cmath>
#include <filesystem>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/MeshRenderer.h"
#include "race/CircuitRecords.h"
#include "race/ScenePlayManager.h"
#include "state/SceneContract.h"

namespace lap {
namespace {

std::string pathFor(const std::string& folder, int circuit) {
    return (std::filesystem::path(folder) / ghost::fileName(circuit)).string();
}

}  // namespace

void GhostCar::begin(int circuit) {
    circuit_ = circuit;
    kept_ = ghost::load(pathFor(folder, circuit), circuit, time().fixedDeltaTime());
}

void GhostCar::buildGhost(SceneObject& car) {
    ghost_ = &engine().createObject("GhostCar");
    ghost_->setInterpolated(true);
    // Each part's pose against the car's position and rotation (not its scale): the ghost
    // itself is unscaled, so a part keeps its size in the world.
    const Mat4 toCar = glm::inverse(glm::translate(Mat4(1), car.transform().position()) *
                                    glm::mat4_cast(car.transform().rotation()));
    for (MeshRenderer* r : car.getComponentsInChildren<MeshRenderer>()) {
        if (!r->visible || !r->mesh) continue;
        // A wheel's parts sit under the visual wheel, the first child of its collider.
        const WheelCollider* wheel = nullptr;
        const Transform* visualWheel = nullptr;
        // Climbs from the renderer towards the car until a parent holds a wheel collider. With
        // collider > wheel > rim, the rim's renderer passes the rim, then stops at the wheel,
        // whose parent matches.
        for (const Transform* t = &r->transform(); t && t != &car.transform() && !wheel;
             t = t->parent()) {
            if (t->parent()) wheel = t->parent()->object().getComponent<WheelCollider>();
            if (wheel) visualWheel = t;
        }
        SceneObject& part = engine().createObject(wheel ? "GhostWheel" : "GhostPart", ghost_);
        Mat4 m = toCar * r->transform().localToWorld();
        // The first three columns are the part's axes stretched by its scale, so their lengths are
        // the scale and dividing by them leaves a pure rotation: (0, 0, 2) gives scale 2 and axis
        // (0, 0, 1).
        Vec3 scale(glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2])));
        glm::mat3 turn(Vec3(m[0]) / scale.x, Vec3(m[1]) / scale.y, Vec3(m[2]) / scale.z);
        part.transform().setLocalPosition(Vec3(m[3]));
        part.transform().setLocalRotation(glm::quat_cast(turn));
        part.transform().setLocalScale(scale);
        if (wheel) {
            // A part may sit off the axle, so its offset from the wheel's centre is kept and
            // turned along with it in roll().
            const Vec3 centre = Vec3(toCar * Vec4(visualWheel->position(), 1));
            wheels_.push_back({&part.transform(), centre, Vec3(m[3]) - centre,
                               part.transform().localRotation(), wheel->radius});
        }
        MeshRenderer& copy = part.addComponent<MeshRenderer>();
        copy.mesh = r->mesh;
        copy.material = r->material;
        copy.material.color.a = alpha;
        copy.material.castsShadow = false;
    }
    // Hidden until fixedUpdate has a kept pose to place it at; without a kept lap it stays hidden.
    ghost_->setActive(false);
}

void GhostCar::roll(float distance) {
    // Added up even when nothing is drawn, so the angle is right once drawing resumes.
    rolled_ += distance;
    if (!engine().drawn()) return;  // the wheels' turn is only ever seen
    for (const WheelPart& w : wheels_) {
        if (!(w.radius > 0)) continue;
        // Rolling forward (+z) turns a wheel's top forward: a positive turn about +x.
        const Quat spin = glm::angleAxis(std::fmod(rolled_ / w.radius, 6.2831853f), Vec3(1, 0, 0));
        w.part->setLocalPosition(w.centre + spin * w.offset);
        w.part->setLocalRotation(spin * w.rest);
    }
}

// Keeps the lap just done when the finish line made it the lap record. Looked at every
// step and every frame: the race's last lap ends where the game time stops.
bool GhostCar::lapEnded(const ScenePlayManager& spm, float best) {
    if (!racing_ || spm.lapCount01 <= laps_) return false;
    // The finish line counts the lap and updates the record in one trigger call, so best is
    // already current here. A lap that merely equals the record leaves best unchanged, and the
    // earlier recording stays.
    if (best > 0 && best != bestAtLapStart_ && !lap_.empty()) {
        ghost::Recording r{circuit_, time().fixedDeltaTime(), best, std::move(lap_)};
        std::string error;
        if (ghost::save(pathFor(folder, circuit_), r, error)) {
            ++saved_;
            kept_ = std::move(r);
        } else {
            log::warning("ghost lap not kept: " + error);
        }
    }
    // The list may have been moved from, which leaves its contents unspecified; emptying it also
    // restarts the step index at 0.
    lap_.clear();
    laps_ = spm.lapCount01;
    bestAtLapStart_ = best;
    return true;
}

bool GhostCar::race(ScenePlayManager*& spm, SceneObject*& car, float& best) {
    if (folder.empty()) return false;
    SceneObject* env = find(contract::kEnvironment);
    spm = env ? env->getComponent<ScenePlayManager>() : nullptr;
    car = findWithTag(contract::kCarTags[0]);
    GameManager* g = GameManager::GM.get();
    const CircuitRecordFields* records = g ? selectedCircuitRecords(*g) : nullptr;
    if (!spm || !car || !records) return false;
    // Circuit 0 means no kept lap has been looked for yet. Both pointers come from the same table,
    // so equal addresses mean the first circuit.
    if (circuit_ == 0) begin(records == &circuitRecordFields(0) ? 1 : 2);
    best = g->*records->bestLap.time;
    return true;
}

void GhostCar::update() {
    ScenePlayManager* spm;
    SceneObject* car;
    float best;
    if (race(spm, car, best)) lapEnded(*spm, best);
}

void GhostCar::fixedUpdate() {
    ScenePlayManager* spm;
    SceneObject* car;
    float best;
    if (!race(spm, car, best)) return;
    if (show && !ghost_) buildGhost(*car);
    if (!racing_) {
        // Poses from before the start would shift every later index against the kept lap.
        if (spm->blockAction) return;
        racing_ = true;  // the first lap starts with the race
        laps_ = spm->lapCount01;
        bestAtLapStart_ = best;
    }
    // Must come before the push: this step's pose then opens the new lap at index 0, and the ghost
    // can already follow a lap kept just now.
    lapEnded(*spm, best);
    if (spm->carWinner01) {
        if (ghost_) ghost_->setActive(false);
        return;
    }
    const size_t step = lap_.size();
    lap_.push_back({car->transform().position(), car->transform().rotation()});
    if (ghost_ && kept_) {
        // If the player takes longer than the kept lap, the ghost vanishes after its last pose.
        bool on = step < kept_->poses.size();
        ghost_->setActive(on);
        if (on) {
            const ghost::Pose& pose = kept_->poses[step];
            // Only movement along the car's forward axis rolls the wheels: a step of (0.1, 0, 0.5)
            // facing +z counts 0.5, sliding sideways adds nothing and reversing rolls them back.
            // Step 0 has no earlier pose to measure from.
            if (step > 0)
                roll(glm::dot(pose.position - kept_->poses[step - 1].position,
                              pose.rotation * Vec3(0, 0, 1)));
            ghost_->transform().setPositionAndRotation(pose.position, pose.rotation);
        }
    }
}

}  // namespace lap
