#pragma once
// A small race scene: "ENVIRONMENT" with the standings and their texts, a row of
// checkpoints along +z ending at the finish, and cars tagged by slot. No physics unless
// a test installs it; trigger entries can be sent to the checkpoints directly.
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/HeadlessHost.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Ui.h"
#include "race/Checkpoint.h"
#include "race/ScenePlayManager.h"
#include "race/Slots.h"
#include "state/SceneContract.h"

namespace lap::test {

struct RaceScene {
    Engine engine;
    HeadlessHost host{engine};
    ScenePlayManager* spm = nullptr;
    Text* positionText = nullptr;
    Text* lapText = nullptr;
    std::vector<SceneObject*> checkpoints;  // the last one is the finish line

    // Checkpoints at z = 10, 20, ... (the finish last), each a 12 x 4 x 1 m trigger box.
    explicit RaceScene(int checkpointCount = 4) {
        SceneObject& env = engine.createObject(std::string(contract::kEnvironment));
        spm = &env.addComponent<ScenePlayManager>();
        positionText = &engine.createObject("PositionText").addComponent<Text>();
        lapText = &engine.createObject("LapText").addComponent<Text>();
        spm->playerPositionText = positionText;
        spm->playerLapText = lapText;
        for (int i = 0; i <= checkpointCount; ++i) {
            bool finish = i == checkpointCount;
            SceneObject& cp = engine.createObject(finish ? "Finish" : "CP" + std::to_string(i));
            cp.transform().setPosition(Vec3(0, 1, 10.0f * float(i + 1)));
            auto& box = cp.addComponent<BoxCollider>();
            box.size = Vec3(12, 4, 1);
            box.isTrigger = true;
            cp.addComponent<MeshRenderer>();
            if (!finish) cp.addComponent<Checkpoint>();
            checkpoints.push_back(&cp);
        }
        for (int slot = 1; slot <= 5; ++slot)
            for (SceneObject* cp : checkpoints)
                slotFields(*spm, slot).checkpoints->push_back(&cp->transform());
    }

    // A car of a slot (1 = the player) at a position, with a box collider on its object.
    SceneObject& car(int slot, const Vec3& pos) {
        SceneObject& c = engine.createObject("Car" + std::to_string(slot));
        c.setTag(std::string(contract::kCarTags[slot - 1]));
        c.transform().setPosition(pos);
        c.addComponent<BoxCollider>().size = Vec3(1.8f, 1, 4);
        return c;
    }
    void frame() { host.frame(); }
    Checkpoint& checkpoint(int i) { return *checkpoints[size_t(i)]->getComponent<Checkpoint>(); }
    Color tint(int i) { return checkpoints[size_t(i)]->getComponent<MeshRenderer>()->color(); }
};

}  // namespace lap::test
