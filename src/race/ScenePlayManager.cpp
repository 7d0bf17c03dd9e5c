/*
 * Keeps the race order as the player sees it. Each frame update() finds the cars by tag, measures
 * their distances, compares the player with each opponent through playerAhead() and writes place
 * and lap to the screen. The per-car fields are separate named members, so slotFields() maps a
 * slot number to pointers to them and the same code serves all five cars. Other race code reaches
 * this object through standingsOf().
 */
#include "race/ScenePlayManager.h"

#include <cmath>

#include "platform/core/Require.h"
#include "platform/core/SceneObject.h"
#include "race/ClockText.h"
#include "race/Slots.h"
#include "state/SceneContract.h"

namespace lap {

ScenePlayManager& standingsOf(const Component& c) {
    SceneObject* env = require(c.find(contract::kEnvironment), "ENVIRONMENT");
    return *require(env->getComponent<ScenePlayManager>(), "ScenePlayManager on ENVIRONMENT");
}

Transform& checkpointAt(const RefList<Transform>& list, int index) {
    // The negative test comes first because a negative index cast to size_t would become a huge
    // number.
    if (index < 0 || size_t(index) >= list.size())
        throw MissingCollaborator("checkpoint list has no element " + std::to_string(index));
    return *list[size_t(index)];
}

namespace {
// The fields of each slot; the player's (slot 1) stop flag is stopCarPlayer and it has no
// ahead flag.
struct SlotMembers {
    // Pointers to members name a field without an object; slotFields() joins them with a given
    // manager.
    Ref<Transform> ScenePlayManager::*car;
    RefList<Transform> ScenePlayManager::*checkpoints;
    int ScenePlayManager::*currentCheckpoint;
    float ScenePlayManager::*checkpointDistance;
    float ScenePlayManager::*lapCount;
    bool ScenePlayManager::*carWinner;
    bool ScenePlayManager::*stopCar;
    bool ScenePlayManager::*aheadOf;
};
using M = ScenePlayManager;
// Row order is the slot order: row 0 is slot 1. A swapped row would mix two cars' progress without
// any error.
const SlotMembers kSlots[5] = {
    {&M::car01, &M::checkpointArray01, &M::currentCheckpoint01, &M::checkpointDistance01,
     &M::lapCount01, &M::carWinner01, &M::stopCarPlayer, nullptr},
    {&M::car02, &M::checkpointArray02, &M::currentCheckpoint02, &M::checkpointDistance02,
     &M::lapCount02, &M::carWinner02, &M::stopCar02, &M::aheadOfCar02},
    {&M::car03, &M::checkpointArray03, &M::currentCheckpoint03, &M::checkpointDistance03,
     &M::lapCount03, &M::carWinner03, &M::stopCar03, &M::aheadOfCar03},
    {&M::car04, &M::checkpointArray04, &M::currentCheckpoint04, &M::checkpointDistance04,
     &M::lapCount04, &M::carWinner04, &M::stopCar04, &M::aheadOfCar04},
    {&M::car05, &M::checkpointArray05, &M::currentCheckpoint05, &M::checkpointDistance05,
     &M::lapCount05, &M::carWinner05, &M::stopCar05, &M::aheadOfCar05},
};
}  // namespace

SlotFields slotFields(ScenePlayManager& m, int n) {
    if (n < 1 || n > 5) throw MissingCollaborator("car slot " + std::to_string(n));
    const SlotMembers& s = kSlots[n - 1];
    // The pointers lead into m itself, so writing through them changes the standings, and they are
    // valid only as long as m lives.
    return {&(m.*s.car),
            &(m.*s.checkpoints),
            &(m.*s.currentCheckpoint),
            &(m.*s.checkpointDistance),
            &(m.*s.lapCount),
            &(m.*s.carWinner),
            &(m.*s.stopCar),
            s.aheadOf ? &(m.*s.aheadOf) : nullptr};
}

// Distance decides only when laps and next checkpoint are equal, since otherwise the two distances
// are to different points of the race. With 1 lap and checkpoint 4 each, 12 against 15 puts the
// player ahead.
bool ScenePlayManager::playerAhead(int n) {
    SlotFields p = slotFields(*this, 1), o = slotFields(*this, n);
    if (*p.lapCount > *o.lapCount) return true;
    if (*p.lapCount < *o.lapCount) return false;
    if (*p.currentCheckpoint > *o.currentCheckpoint) return true;
    if (*p.currentCheckpoint < *o.currentCheckpoint) return false;
    return *p.checkpointDistance < *o.checkpointDistance;
}

void ScenePlayManager::update() {
    using namespace contract;
    // 1. The cars, found afresh every frame; the optional ones only while they exist.
    car01 = &require(findWithTag(kTagPlayer), "object tagged Player")->transform();
    // Cars 02 and 03 are required like the player, whereas 04 and 05 below may be missing.
    car02 = &require(findWithTag(kTagCar02), "object tagged Car_02")->transform();
    car03 = &require(findWithTag(kTagCar03), "object tagged Car_03")->transform();
    SceneObject* fourth = findWithTag(kTagCar04);
    // Without a fourth car the old reference stays as it was, so the later steps test fourth and
    // not car04.
    if (fourth) car04 = &fourth->transform();
    SceneObject* fifth = findWithTag(kTagCar05);
    if (fifth) car05 = &fifth->transform();

    // 2. Straight-line distance of each car to its own next checkpoint.
    auto measure = [&](int n) {
        SlotFields s = slotFields(*this, n);
        *s.checkpointDistance = glm::distance(
            (*s.car)->position(), checkpointAt(*s.checkpoints, *s.currentCheckpoint).position());
    };
    // All distances must be fresh before the flags are worked out, or a tie on laps and checkpoint
    // would compare this frame with the last.
    measure(1);
    measure(2);
    measure(3);
    if (fourth) measure(4);
    if (fifth) measure(5);

    // 3. Ahead flags; 4. the place.
    aheadOfCar02 = playerAhead(2);
    aheadOfCar03 = playerAhead(3);
    // An absent car counts as behind, so it adds nothing to the place.
    aheadOfCar04 = fourth ? playerAhead(4) : true;
    aheadOfCar05 = fifth ? playerAhead(5) : true;
    // From the player's finish on, the screen behind the result panel holds the final
    // place (the finish line wrote it) and the laps driven, as the panel does.
    if (carWinner01) {
        // Returning here keeps playerPosition from being recalculated as opponents drive on; the
        // ahead flags above still change.
        playerPositionText->text = formatInt(playerPosition);
        playerLapText->text = formatF0(lapCount01);
        return;
    }
    // Each flag that is false adds one. If only car 03 is not behind the player, the sum is 1 + 0
    // + 1 + 0 + 0, place 2.
    playerPosition =
        1 + int(!aheadOfCar02) + int(!aheadOfCar03) + int(!aheadOfCar04) + int(!aheadOfCar05);

    // 5. The race screen.
    playerPositionText->text = formatInt(playerPosition);
    // lapCount01 holds completed laps, so the lap being driven is one more: 0 completed shows lap
    // 1.
    playerLapText->text = formatF0(lapCount01 + 1);
}

void ScenePlayManager::visitRefs(RefRemap& remap) {
    remap(playerPositionText);
    remap(playerLapText);
    remap(countdownText);
    remap(winOrLoseText);
    remap(finalPositionText);
    remap(retryOrRestartText);
    // Covers the car and checkpoint references of every slot; a new reference member outside
    // SlotFields needs its own line above.
    for (int n = 1; n <= 5; ++n) {
        SlotFields s = slotFields(*this, n);
        remap(*s.car);
        remap(*s.checkpoints);
    }
}

}  // namespace lap
