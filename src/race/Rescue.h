#pragma once
// Puts a stuck car back on the road, on "ENVIRONMENT". The player asks for it (R, the
// controller's Y, the on-screen button, or the autopilot); an opponent is put back when it
// has crawled slower than `slowSpeed` for `slowSeconds`, or been off the circuit for
// `offSeconds`. The car fades out (the player's screen goes black) for `fadeSeconds`,
// then stands still on the road centre at the last checkpoint it passed, facing the way of
// the race, for `holdSeconds`, and races on. The clocks run all along: a rescue costs time.
#include <array>
#include <functional>
#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/ui/Ui.h"

namespace lap {

class ScenePlayManager;

struct RescuePlace {
    Vec3 position{0.0f};             // road centre under the checkpoint
    Quat rotation = identityQuat();  // facing the way of the race
};

class Rescue : public Cloneable<Rescue> {
public:
    std::vector<RescuePlace> places;             // one per checkpoint, in the standings' list order
    std::array<float, 5> lift{};                 // height of each slot's car origin above the road
    std::function<bool(const Vec3&)> onCircuit;  // none: never off the circuit
    Ref<CanvasGroup> fade;                       // the player's black screen; may be empty
    float fadeSeconds = 0.35f;
    float holdSeconds = 1.5f;
    float slowSpeed = 1.0f;
    float slowSeconds = 6.0f;
    float offSeconds = 3.0f;

    // The player's rescue, taken at the next frame step when the race allows it.
    void request() { requested_ = true; }
    bool busy(int slot) const { return cars_.at(size_t(slot - 1)).phase != Phase::Idle; }
    int count(int slot) const { return cars_.at(size_t(slot - 1)).count; }

    void update() override;
    void fixedUpdate() override;
    void visitRefs(RefRemap& r) override { r(fade); }

private:
    enum class Phase { Idle, Fading, Holding };
    struct Car {
        Phase phase = Phase::Idle;
        float t = 0;
        float slowFor = 0, offFor = 0;
        Vec3 last{0.0f};
        bool haveLast = false;
        RescuePlace at;
        int count = 0;
    };
    bool mayRescue(ScenePlayManager& spm, int slot) const;
    void start(int slot);
    RescuePlace placeFor(ScenePlayManager& spm, int slot) const;
    void watch(ScenePlayManager& spm, int slot, SceneObject& car);

    std::array<Car, 5> cars_{};
    bool requested_ = false;
    int steps_ = 0;
};

}  // namespace lap
