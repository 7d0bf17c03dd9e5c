#pragma once
// The race's scoreboard on "ENVIRONMENT": every car's checkpoint progress and laps,
// the flags that hold or stop the cars, and the race screen's texts. Every frame it
// measures each car's distance to its next checkpoint, decides for each opponent
// whether the player is ahead of it, and shows the player's place and lap.
//
// The place is seen from the player only: 1 + the number of opponents not behind the
// player. Slots 04 and 05 are optional; an absent car never counts against the player.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/ui/Ui.h"

namespace lap {

class ScenePlayManager : public Cloneable<ScenePlayManager> {
public:
    int playerPosition = 0;
    Ref<Text> playerPositionText;
    Ref<Text> playerLapText;
    Ref<Text> countdownText;
    Ref<Text> winOrLoseText;
    Ref<Text> finalPositionText;
    Ref<Text> retryOrRestartText;
    bool blockAction = false;
    bool stopCarPlayer = false;
    bool stopCar02 = false, stopCar03 = false, stopCar04 = false, stopCar05 = false;

    Ref<Transform> car01;
    RefList<Transform> checkpointArray01;
    int currentCheckpoint01 = 0;
    float checkpointDistance01 = 0;
    float lapCount01 = 0;
    bool carWinner01 = false;

    Ref<Transform> car02;
    RefList<Transform> checkpointArray02;
    int currentCheckpoint02 = 0;
    float checkpointDistance02 = 0;
    float lapCount02 = 0;
    bool carWinner02 = false;

    Ref<Transform> car03;
    RefList<Transform> checkpointArray03;
    int currentCheckpoint03 = 0;
    float checkpointDistance03 = 0;
    float lapCount03 = 0;
    bool carWinner03 = false;

    Ref<Transform> car04;
    RefList<Transform> checkpointArray04;
    int currentCheckpoint04 = 0;
    float checkpointDistance04 = 0;
    float lapCount04 = 0;
    bool carWinner04 = false;

    Ref<Transform> car05;
    RefList<Transform> checkpointArray05;
    int currentCheckpoint05 = 0;
    float checkpointDistance05 = 0;
    float lapCount05 = 0;
    bool carWinner05 = false;

    float carsArrived = 0;
    bool aheadOfCar02 = false, aheadOfCar03 = false, aheadOfCar04 = false, aheadOfCar05 = false;
    float lapNumber = 0;
    bool restartTimer = false;

    // Whether the player is ahead of the opponent of slot n: by laps, then by next
    // checkpoint, then strictly by a shorter distance to it (a tie counts as behind).
    bool playerAhead(int n);
    // The cars wait on the grid for the countdown: held, and the player has not finished
    // (the hold after the player's finish lets unfinished opponents run on). No car
    // pushes itself while this holds.
    bool heldForStart() const { return blockAction && !carWinner01; }

    // The standings step.
    void update() override;
    void visitRefs(RefRemap& remap) override;
};

// The standings on "ENVIRONMENT" as seen from a component of the running scene, looked up
// afresh on every call; a missing object or component stops the calling step.
ScenePlayManager& standingsOf(const Component& c);

// The element of a checkpoint list at an index; a missing list or element stops the
// calling step, as an index outside the list does.
Transform& checkpointAt(const RefList<Transform>& list, int index);

}  // namespace lap
