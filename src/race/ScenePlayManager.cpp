#include "race/ScenePlayManager.h"

#include <cmath>

#include "platform/core/Require.h"
#include "platform/core/SceneObject.h"
#include "race/ClockFormat.h"
#include "state/SceneContract.h"

namespace lap {

Transform& checkpointAt(const RefList<Transform>& list, int index) {
    if (index < 0 || size_t(index) >= list.size())
        throw MissingCollaborator("checkpoint list has no element " + std::to_string(index));
    return *list[size_t(index)];
}

ScenePlayManager::Slot ScenePlayManager::slot(int n) {
    switch (n) {
        case 1: return {car01, checkpointArray01, currentCheckpoint01, checkpointDistance01, lapCount01, carWinner01};
        case 2: return {car02, checkpointArray02, currentCheckpoint02, checkpointDistance02, lapCount02, carWinner02};
        case 3: return {car03, checkpointArray03, currentCheckpoint03, checkpointDistance03, lapCount03, carWinner03};
        case 4: return {car04, checkpointArray04, currentCheckpoint04, checkpointDistance04, lapCount04, carWinner04};
        case 5: return {car05, checkpointArray05, currentCheckpoint05, checkpointDistance05, lapCount05, carWinner05};
    }
    throw MissingCollaborator("car slot " + std::to_string(n));
}

bool& ScenePlayManager::stopCar(int n) {
    switch (n) {
        case 2: return stopCar02;
        case 3: return stopCar03;
        case 4: return stopCar04;
        case 5: return stopCar05;
    }
    throw MissingCollaborator("stop flag of slot " + std::to_string(n));
}

bool& ScenePlayManager::aheadOfCar(int n) {
    switch (n) {
        case 2: return aheadOfCar02;
        case 3: return aheadOfCar03;
        case 4: return aheadOfCar04;
        case 5: return aheadOfCar05;
    }
    throw MissingCollaborator("ahead flag of slot " + std::to_string(n));
}

bool ScenePlayManager::playerAhead(int n) {
    Slot p = slot(1), o = slot(n);
    if (p.lapCount > o.lapCount) return true;
    if (p.lapCount < o.lapCount) return false;
    if (p.currentCheckpoint > o.currentCheckpoint) return true;
    if (p.currentCheckpoint < o.currentCheckpoint) return false;
    return p.checkpointDistance < o.checkpointDistance;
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
        Slot s = slot(n);
        s.checkpointDistance = glm::distance(s.car->position(), checkpointAt(s.checkpointArray, s.currentCheckpoint).position());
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
    playerPosition = 1 + int(!aheadOfCar02) + int(!aheadOfCar03) + int(!aheadOfCar04) + int(!aheadOfCar05);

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
        Slot s = slot(n);
        remap(s.car);
        remap(s.checkpointArray);
    }
}

}  // namespace lap
