#include "ads/AdmobManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "scenes/RaceScene.h"
#include "scenes/Scenes.h"
#include "state/GameManager.h"
#include "state/SceneContract.h"

namespace lap {

AdmobManager& addAdmobManager(Scene& scene) {
    return scene.create(std::string(contract::kAdmobManagerObject)).addComponent<AdmobManager>();
}

namespace {

// The start scene: the persistent game state with its music source and the exit
// confirmation covers. The start screen itself is assembled by the start-scene module.
void assembleStart(Scene& scene) {
    SceneObject& gm = scene.create(std::string(contract::kGameManagerObject));
    gm.addComponent<AudioSource>().loop = true;
    SceneObject& exitPanel = scene.create("ExitConfirmation", &gm);
    exitPanel.setActive(false);
    SceneObject& over = scene.create("ExitCover", &gm);
    over.setActive(false);
    GameManager& manager = gm.addComponent<GameManager>();
    manager.blackScreenMain = &exitPanel;
    manager.blackScreenMainOver = &over;
    scene.create(std::string(contract::kCanvas));
    addAdmobManager(scene);
}

void assembleMinimal(Scene& scene) { addAdmobManager(scene); }

}  // namespace

void registerGameScenes(Engine& engine) {
    engine.registerScene({contract::kStartSceneIndex, std::string(contract::kStartScene), assembleStart, {}});
    engine.registerScene({contract::kMainMenuIndex, std::string(contract::kMainMenu), assembleMinimal, {}});
    for (int circuit : {contract::kCircuit01, contract::kCircuit02}) {
        // The circuit number is the scene's build index.
        engine.registerScene({circuit, std::string(circuit == contract::kCircuit01 ? contract::kRace01 : contract::kRace02),
                              [circuit](Scene& s) { assembleRaceScene(s, circuit); },
                              [circuit](std::atomic<float>& progress) {
                                  circuitGeometry(circuit);
                                  progress = 1.0f;
                              }});
    }
    engine.registerScene({contract::kLoadingSceneIndex, std::string(contract::kLoadingScene), assembleMinimal, {}});
}

}  // namespace lap
