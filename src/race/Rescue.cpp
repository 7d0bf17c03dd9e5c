/*
 * Runs each car's rescue as a small state machine: idle, fading, holding, idle again. update()
 * takes the player's request and draws the black screen from the phase and timer of slot 1, while
 * fixedUpdate() advances the timers, moves the cars and calls watch() to find stuck opponents.
 * Both ways in pass through mayRescue() before start(), so a finished, stopped or already busy car
 * is left alone.
 */
#include "race/Rescue.h"

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/physics/RigidBody.h"
#include "race/ScenePlayManager.h"
#include "race/Slots.h"
#include "state/SceneContract.h"

namespace lap {

// An empty place list must refuse here, because placeFor() indexes the list without a check of its
// own.
bool Rescue::mayRescue(ScenePlayManager& spm, int slot) const {
    SlotFields f = slotFields(spm, slot);
    return !spm.blockAction && !*f.carWinner && !*f.stopCar && !busy(slot) && !places.empty();
}

void Rescue::start(int slot) {
    Car& c = cars_[size_t(slot - 1)];
    c.phase = Phase::Fading;
    c.t = 0;
    ++c.count;
}

void Rescue::update() {
    ScenePlayManager& spm = standingsOf(*this);
    const Input* input = engine().service<Input>();
    // The exchange clears the request even when the race refuses it below, so a refused request is
    // dropped and does not fire later.
    bool asked = std::exchange(requested_, false) || (input && input->rescueDown);
    // Not while paused: the request would wait behind the pause panel.
    if (asked && time().timeScale() > 0 && mayRescue(spm, 1) && findWithTag(contract::kTagPlayer))
        start(1);
    if (!fade) return;
    const Car& p = cars_[0];
    float a = 0;
    // With a fade of 0.35 s the alpha rises to 1 while fading, then falls back to 0 in the first
    // 0.35 s of holding. The player therefore sees the road again while the car is still held.
    if (p.phase == Phase::Fading) a = std::min(1.0f, p.t / fadeSeconds);
    if (p.phase == Phase::Holding) a = std::max(0.0f, 1.0f - p.t / fadeSeconds);
    fade->alpha = a;
    fade->object().setActive(a > 0);
}

RescuePlace Rescue::placeFor(ScenePlayManager& spm, int slot) const {
    SlotFields f = slotFields(spm, slot);
    int n = int(places.size());
    // This is the index of the checkpoint ahead, so the one passed last is one lower. In a list of
    // 12, next 5 gives place 4 and next 0 gives place 11.
    int next = *f.currentCheckpoint;
    // The finish line is the last of the list: before the first checkpoint of a lap it is
    // the one passed last.
    const RescuePlace& cp = places[size_t(next <= 0 || next > n ? n - 1 : next - 1)];
    RescuePlace at = cp;
    Vec3 up = cp.rotation * kUp, right = cp.rotation * kRight;
    // Beside a car already standing there rather than on top of it.
    for (float side : {0.0f, 3.0f, -3.0f, 6.0f, -6.0f}) {
        // The sides are tried in order: centre, 3 right, 3 left, 6 right, 6 left. A car level with
        // the centre point blocks the first three, all nearer than 4, so 6 right is taken. If none
        // is free, the centre stays.
        Vec3 p = cp.position + right * side;
        bool free = true;
        for (int other = 1; other <= 5; ++other) {
            if (other == slot) continue;
            SceneObject* o = findWithTag(contract::kCarTags[other - 1]);
            if (o && glm::distance(o->transform().position(), p) < 4.0f) free = false;
        }
        if (free) {
            at.position = p;
            break;
        }
    }
    // Raised along the road's own up direction, not the world's, so the height also fits a banked
    // or sloping road.
    at.position += up * lift[size_t(slot - 1)];
    return at;
}

void Rescue::watch(ScenePlayManager& spm, int slot, SceneObject& car) {
    Car& c = cars_[size_t(slot - 1)];
    Vec3 p = car.transform().position();
    float dt = time().fixedDeltaTime();
    bool racing = mayRescue(spm, slot);
    if (!racing || !c.haveLast) {
        // Time spent held on the grid or stopped must not count as being stuck, and without a
        // previous position there is no speed to judge.
        c.slowFor = c.offFor = 0;
    } else {
        // Speed is judged by the distance moved in one step: at 1.0 and a step of 0.02 s, less
        // than 0.02 counts as slow. One faster step sets the count back to zero.
        c.slowFor = glm::distance(p, c.last) < slowSpeed * dt ? c.slowFor + dt : 0;
        // Five times a second is plenty to see a car leave the circuit.
        if (steps_ % 5 == 0) {
            bool off = p.y < -50 || (onCircuit && !onCircuit(p));
            // Each check stands for five steps, hence five times the step time.
            c.offFor = off ? c.offFor + 5 * dt : 0;
        }
    }
    c.last = p;
    c.haveLast = true;
    if (racing && (c.slowFor >= slowSeconds || c.offFor >= offSeconds)) start(slot);
}

void Rescue::fixedUpdate() {
    ScenePlayManager& spm = standingsOf(*this);
    float dt = time().fixedDeltaTime();
    ++steps_;
    for (int slot = 1; slot <= 5; ++slot) {
        SceneObject* car = findWithTag(contract::kCarTags[slot - 1]);
        if (!car) continue;
        Car& c = cars_[size_t(slot - 1)];
        if (c.phase == Phase::Idle) {
            if (slot > 1) watch(spm, slot, *car);
            continue;
        }
        c.t += dt;
        if (c.phase == Phase::Fading) {
            // The car is not held during the fade; it drives on until the place is chosen at the
            // end, from its checkpoint at that moment.
            if (c.t < fadeSeconds) continue;
            c.at = placeFor(spm, slot);
            c.phase = Phase::Holding;
            c.t = 0;
        }
        // Held where it was put, whatever its wheels and engine do.
        if (RigidBody* body = car->getComponent<RigidBody>()) {
            body->setPosition(c.at.position);
            body->setRotation(c.at.rotation);
            body->setVelocity(Vec3(0.0f));
            body->setAngularVelocity(Vec3(0.0f));
        } else {
            car->transform().setPositionAndRotation(c.at.position, c.at.rotation);
        }
        if (c.t >= holdSeconds) {
            c.phase = Phase::Idle;
            c.slowFor = c.offFor = 0;
            // Makes watch() take a fresh position first, so the next speed is not measured from
            // where the car was stuck.
            c.haveLast = false;
        }
    }
}

}  // namespace lap
