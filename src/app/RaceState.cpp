/*
 * Samples the open race scene through tag and component lookups and condenses it three ways: a row
 * per car found, the clock texts, and a 64-bit hash. No state is kept between calls. The hash runs
 * through one Fnv accumulator whose result depends on the order of the values fed in, so two
 * hashes compare only when both came from the same sequence of calls.
 */
#include "app/RaceState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/ComponentLookup.h"
#include "app/RaceObserver.h"
#include "platform/core/Engine.h"
#include "platform/physics/RigidBody.h"
#include "race/LapTimer.h"
#include "race/RaceTimer.h"
#include "race/ScenePlayManager.h"
#include "race/ShowTimer.h"
#include "race/Slots.h"
#include "scenes/RaceScene.h"
#include "scenes/circuit/CircuitGeometry.h"
#include "state/GameManager.h"
#include "state/RecordKeys.h"
#include "state/SceneContract.h"

namespace lap {

namespace {

// One missing text empties the whole result, so half a clock is not reported; texts 1, 05 and 32
// give 1:05:32.
std::string joined(const Ref<Text>& m, const Ref<Text>& s, const Ref<Text>& h) {
    if (!m || !s || !h) return "";
    return m->text + ":" + s->text + ":" + h->text;
}

class Fnv {
public:
    // The xor comes before the multiply, which makes this FNV-1a rather than FNV-1. Bytes go in as
    // they lie in memory, so the result depends on the machine's byte order.
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            h_ ^= b[i];
            h_ *= 0x100000001b3ull;
        }
    }
    // Hashes the bit pattern, not the value: 0.0 and -0.0 hash differently although they compare
    // equal.
    void f(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        bytes(&bits, sizeof bits);
    }
    // Widening to 64 bits makes a bool or an int contribute eight bytes whatever its own size.
    void i(int64_t v) { bytes(&v, sizeof v); }
    void v3(const Vec3& v) {
        f(v.x);
        f(v.y);
        f(v.z);
    }
    void q(const Quat& r) {
        f(r.x);
        f(r.y);
        f(r.z);
        f(r.w);
    }
    uint64_t value() const { return h_; }

private:
    uint64_t h_ = 0xcbf29ce484222325ull;
};

void hashClock(Fnv& h, const RaceClock* c) {
    // The presence flag goes in first, so a missing clock still leaves its mark in the hash.
    h.i(c != nullptr);
    if (!c) return;
    h.f(c->t);
    h.f(c->startedAt());
    h.i(c->minutesNumber);
    h.i(c->secondsNumber);
    h.f(c->millisecondsNumber);
    h.i(c->finnished);
}

}  // namespace

std::vector<CarState> carStates(Engine& engine, const RaceObserver* observer) {
    std::vector<CarState> out;
    CircuitInfo* info = componentOn<CircuitInfo>(engine, contract::kEnvironment);
    const CircuitGeometry* geo = info ? info->geometry.get() : nullptr;
    for (int slot = 1; slot <= 5; ++slot) {
        SceneObject* car = engine.findWithTag(contract::kCarTags[slot - 1]);
        // An absent car adds no row, so an index into the result is not a slot number.
        if (!car) continue;
        CarState& s = out.emplace_back();
        s.tag = car->tag();
        s.position = car->transform().position();
        if (RigidBody* body = car->getComponent<RigidBody>())
            s.speed = glm::length(body->velocity());
        if (geo) {
            // Slot 1 is the player and slots 2 to 5 are opponents 1 to 4, hence the shift by one.
            s.gridSlot = (slot == 1 ? geo->playerStart() : geo->opponentStart(slot - 1)).position;
            const TrackPoint near = geo->nearest(s.position);
            s.fromCentre = near.distance;
            const Vec3 along = geo->directionAt(near.s), nose = car->transform().forward();
            // Heights are dropped so that a slope does not count as a turn. The length test keeps
            // a zero vector out of normalize, and the clamp keeps a rounded 1.0000001 from making
            // acos return NaN.
            const Vec3 a = Vec3(along.x, 0, along.z), n = Vec3(nose.x, 0, nose.z);
            if (glm::length(a) > 0 && glm::length(n) > 0)
                s.offHeading =
                    kRadToDeg * std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(n)),
                                                     -1.0f, 1.0f));
        }
        // Recorded slots override the circuit's; a car without a matching tag keeps the value set
        // above.
        if (observer)
            for (const RaceObserver::CarRecord& c : observer->cars)
                if (c.tag == s.tag) s.gridSlot = c.gridSlot;
    }
    return out;
}

ShownClocks shownClocks(Engine& engine) {
    ShownClocks t;
    if (RaceTimer* c = componentOn<RaceTimer>(engine, contract::kTimerTotal))
        t.race = joined(c->minutesText, c->secondsText, c->millisecondsText);
    if (LapTimer* c = componentOn<LapTimer>(engine, contract::kTimerLap))
        t.lap = joined(c->minutesText, c->secondsText, c->millisecondsText);
    if (ShowTimer* c = componentOn<ShowTimer>(engine, contract::kTimerFinal))
        t.final = joined(c->minutesText, c->secondsText, c->millisecondsText);
    return t;
}

uint64_t stateHash(Engine& engine, const RaceObserver* observer) {
    Fnv h;
    ScenePlayManager* spm = componentOn<ScenePlayManager>(engine, contract::kEnvironment);
    for (int slot = 1; slot <= 5; ++slot) {
        SceneObject* car = engine.findWithTag(contract::kCarTags[slot - 1]);
        h.i(car != nullptr);
        if (!car) continue;
        h.v3(car->transform().position());
        h.q(car->transform().rotation());
        if (RigidBody* body = car->getComponent<RigidBody>()) {
            h.v3(body->velocity());
            h.v3(body->angularVelocity());
        }
        if (spm) {
            SlotFields f = slotFields(*spm, slot);
            h.f(*f.lapCount);
            h.i(*f.currentCheckpoint);
            h.i(*f.carWinner);
            h.i(*f.stopCar);
        }
    }
    if (spm) {
        h.i(spm->playerPosition);
        h.f(spm->carsArrived);
        h.i(spm->blockAction);
    }
    if (observer)
        for (const RaceObserver::CarRecord& c : observer->cars) {
            // The count precedes the times, so where one car's laps end stays part of the hash.
            h.i(int64_t(c.clockAtLap.size()));
            for (float t : c.clockAtLap) h.f(t);
            h.i(c.arrival);
        }
    hashClock(h, componentOn<RaceTimer>(engine, contract::kTimerTotal));
    hashClock(h, componentOn<LapTimer>(engine, contract::kTimerLap));
    if (const GameManager* g = GameManager::GM.get())
        for (const records::RecordKey& row : records::table()) {
            // The player's preferences (volumes, full screen, keys, the car kept for the
            // menu) are not the race's state; the quality level always counted.
            if (row.kind == StoreRule::Kind::Setting && row.intField != &GameManager::qualityLevel)
                continue;
            if (row.isFloat())
                h.f(g->*row.floatField);
            else
                h.i(g->*row.intField);
        }
    return h.value();
}

std::string hashText(uint64_t hash) {
    // Sixteen digits plus the terminator; the zero padding keeps the width fixed, so 255 becomes
    // 00000000000000ff.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace lap
