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
    if (index < 0 || size_t(index) >= list.size())
        throw MissingCollaborator("checkpoint list has no element " + std::to_string(index));
    return *list[size_t(index)];
}

SlotFields slotFields(ScenePlayManager& m, int n) {
    switch (n) {
        case 1:
            return {&m.car01,
                    &m.checkpointArray01,
                    &m.currentCheckpoint01,
                    &m.checkpointDistance01,
                    &m.lapCount01,
                    &m.carWinner01,
                    &m.stopCarPlayer,
                    nullptr};
        case 2:
            return {&m.car02,
                    &m.checkpointArray02,
                    &m.currentCheckpoint02,
                    &m.checkpointDistance02,
                    &m.lapCount02,
                    &m.carWinner02,
                    &m.stopCar02,
                    &m.aheadOfCar02};
        case 3:
            return {&m.car03,
                    &m.checkpointArray03,
                    &m.currentCheckpoint03,
                    &m.checkpointDistance03,
                    &m.lapCount03,
                    &m.carWinner03,
                    &m.stopCar03,
                    &m.aheadOfCar03};
        case 4:
            return {&m.car04,
                    &m.checkpointArray04,
                    &m.currentCheckpoint04,
                    &m.checkpointDistance04,
                    &m.lapCount04,
                    &m.carWinner04,
                    &m.stopCar04,
                    &m.aheadOfCar04};
        case 5:
            return {&m.car05,
                    &m.checkpointArray05,
                    &m.currentCheckpoint05,
                    &m.checkpointDistance05,
                    &m.lapCount05,
                    &m.carWinner05,
                    &m.stopCar05,
                    &m.aheadOfCar05};
    }
    throw MissingCollaborator("car slot " + std::to_string(n));
}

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
    car02 = &require(findWithTag(kTagCar02), "object tagged Car_02")->transform();
    car03 = &require(findWithTag(kTagCar03), "object tagged Car_03")->transform();
    SceneObject* fourth = findWithTag(kTagCar04);
    if (fourth) car04 = &fourth->transform();
    SceneObject* fifth = findWithTag(kTagCar05);
    if (fifth) car05 = &fifth->transform();

    // 2. Straight-line distance of each car to its own next checkpoint.
    auto measure = [&](int n) {
        SlotFields s = slotFields(*this, n);
        *s.checkpointDistance = glm::distance(
            (*s.car)->position(), checkpointAt(*s.checkpoints, *s.currentCheckpoint).position());
    };
    measure(1);
    measure(2);
    measure(3);
    if (fourth) measure(4);
    if (fifth) measure(5);

    // 3. Ahead flags; 4. the place.
    aheadOfCar02 = playerAhead(2);
    aheadOfCar03 = playerAhead(3);
    aheadOfCar04 = fourth ? playerAhead(4) : true;
    aheadOfCar05 = fifth ? playerAhead(5) : true;
    playerPosition =
        1 + int(!aheadOfCar02) + int(!aheadOfCar03) + int(!aheadOfCar04) + int(!aheadOfCar05);

    // 5. The race screen.
    playerPositionText->text = formatInt(playerPosition);
    playerLapText->text = formatF0(lapCount01 + 1);
}

void ScenePlayManager::visitRefs(RefRemap& remap) {
    remap(playerPositionText);
    remap(playerLapText);
    remap(countdownText);
    remap(winOrLoseText);
    remap(finalPositionText);
    remap(retryOrRestartText);
    for (int n = 1; n <= 5; ++n) {
        SlotFields s = slotFields(*this, n);
        remap(*s.car);
        remap(*s.checkpoints);
    }
}

}  // namespace lap
