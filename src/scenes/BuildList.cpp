/*
 * Registers the game's scenes with the engine and supplies the functions that fill them. Each
 * registration ties a build index and a name to an assembler. The start, menu and loading
 * assemblers first gather an assets struct from sounds, circuit data or car specs and pass it to
 * the scene's own assemble function; the start and menu ones then add components that need the
 * objects it returned. Race scenes go to assembleRaceScene() with their circuit number.
 */
#include <algorithm>

#include "ads/AdmobManager.h"
#include "ads/LoadUrl.h"
#include "platform/audio/SoundBank.h"
#include "platform/core/Engine.h"
#include "race/BestLap.h"
#include "race/CircuitPosition.h"
#include "race/CircuitTimer.h"
#include "scenes/CarTemplates.h"
#include "scenes/RaceScene.h"
#include "scenes/Scenes.h"
#include "scenes/circuit/CircuitData.h"
#include "scenes/circuit/CircuitGeometry.h"
#include "scenes/ui/LoadingScene.h"
#include "scenes/ui/MainMenuScene.h"
#include "scenes/ui/StartScene.h"
#include "state/GameSettings.h"
#include "state/SceneContract.h"
#include "vehicle/CarSpec.h"

namespace lap {

AdmobManager& addAdmobManager(Scene& scene) {
    return scene.create(std::string(contract::kAdmobManagerObject)).addComponent<AdmobManager>();
}

namespace {

AudioClipPtr clip(const Engine& engine, std::string_view name) {
    const SoundBank* bank = engine.service<SoundBank>();
    // Without a sound bank the clip is null, so the assets may carry empty music.
    return bank ? bank->clip(name) : nullptr;
}

// The start scene, and the promotion feed with the address of this run.
void assembleStart(Scene& scene) {
    Engine& engine = scene.engine();
    StartAssets assets;
    assets.mainMusic = clip(engine, sounds::kMainMusic);
    assets.gameMusic = clip(engine, sounds::kGameMusic);
    StartScene start = assembleStartScene(scene, assets);
    LoadUrl& feed = scene.create("LoadUrl").addComponent<LoadUrl>();
    const GameSettings* settings = engine.service<GameSettings>();
    // Without settings the feed gets an empty address and the scene is still built.
    feed.url = settings ? settings->promoUrl : "";
    feed.img = start.promoImage;
    // The click handler keeps a Ref and tests it on every click, rather than holding on to the
    // address of the component.
    Ref<LoadUrl> link(&feed);
    start.storeButton->onClick = [link] {
        if (LoadUrl* l = link.get()) l->OpenWebsite();
    };
}

// What both menus show of the circuits: each one's picture and name, from its own data.
void fillCircuitCards(CircuitCards& a) {
    for (int i = 0; i < 2; ++i) {
        // Card i shows circuit kCircuit01 + i, so the two circuit numbers must follow each other.
        auto geometry = circuitGeometry(contract::kCircuit01 + i);
        a.circuitPicture[i] = geometry->map.picture;
        // An untitled circuit leaves the name already in the cards in place.
        if (!geometry->data.title.empty()) a.circuitName[i] = geometry->data.title;
        a.circuitLaps[i] = geometry->data.laps;
        // The first circuit is shown with 3 cars and the second with 5.
        a.circuitCars[i] = i == 0 ? 3 : 5;
    }
}

void assembleMenu(Scene& scene) {
    MainMenuAssets assets;
    fillCircuitCards(assets);
    const auto& cars = playerCarSpecs();
    // Bounded by both the three cards and the specs present; with fewer specs the remaining cards
    // keep their defaults.
    for (size_t i = 0; i < 3 && i < cars.size(); ++i) {
        // The card's bars from the car's own values: top speed against drag, pull, grip.
        const CarSpec& c = cars[i];
        // Torque over wheel radius is a force, taken twice. A torque of 400 on a radius of 0.32
        // gives 2500.
        float push = 2.0f * c.maxTorque / c.wheelRadius;
        auto bar = [](float v, float lo, float hi) {
            // Maps lo..hi to 0..1 and clamps, so even the weakest value keeps a sliver of 0.05.
            // For example, 16 in the range 13 to 19 gives 0.5.
            return std::clamp((v - lo) / (hi - lo), 0.05f, 1.0f);
        };
        // Push over mass is the pull. With a push of 2500 and a mass of 800 it is 3.125, a bar of
        // about 0.42. Dividing it by a drag of 0.2 gives 15.625 for top speed, a bar of about
        // 0.44.
        assets.cars[i] = {c.name, bar(push / (c.mass * c.drag), 13, 19),
                          bar(push / c.mass, 2.5f, 4.0f),
                          bar(0.5f * (c.frontGrip + c.rearGrip), 0.9f, 1.4f)};
    }
    assets.makeCarPreview = [](Scene& s, int car, SceneObject& parent) -> SceneObject& {
        return buildCarPreview(s, car, parent);
    };
    // The layout comes first because the record components below are attached to its objects and
    // take over its text references.
    MainMenuScene menu = assembleMainMenu(scene, assets);
    // The selected circuit's records on the circuit panel.
    BestLap& lap = menu.bestLapObject->addComponent<BestLap>();
    lap.MinutesText = menu.bestLap.minutes;
    lap.SecondsText = menu.bestLap.seconds;
    lap.MillisecondsText = menu.bestLap.hundredths;
    CircuitTimer& race = menu.bestTimeObject->addComponent<CircuitTimer>();
    race.MinutesText = menu.bestTime.minutes;
    race.SecondsText = menu.bestTime.seconds;
    race.MillisecondsText = menu.bestTime.hundredths;
    menu.bestPlace->object().addComponent<CircuitPosition>();
}

void assembleLoading(Scene& scene) {
    LoadingAssets assets;
    fillCircuitCards(assets);
    assembleLoadingScene(scene, assets);
}

}  // namespace

void readGameData() {
    // Car data is read first, then both circuits.
    readCarData();
    for (int circuit : {contract::kCircuit01, contract::kCircuit02}) loadCircuit(circuit);
}

void registerGameScenes(Engine& engine) {
    engine.registerScene(
        {contract::kStartSceneIndex, std::string(contract::kStartScene), assembleStart, {}});
    engine.registerScene(
        {contract::kMainMenuIndex, std::string(contract::kMainMenu), assembleMenu, {}});
    // The lambdas copy the circuit number, so each scene keeps its own after the loop moves on.
    // The engine is held by reference and must outlive the registration.
    for (int circuit : {contract::kCircuit01, contract::kCircuit02}) {
        // The circuit number is the scene's build index.
        engine.registerScene(
            {circuit,
             std::string(circuit == contract::kCircuit01 ? contract::kRace01 : contract::kRace02),
             [circuit](Scene& s) { assembleRaceScene(s, circuit); },
             [circuit, &engine](std::atomic<float>& progress) {
                 // Progress has no steps in between: it becomes 1 once the geometry call has
                 // returned.
                 circuitGeometry(circuit, engine.drawn());
                 progress = 1.0f;
             }});
    }
    // Like the start scene and the menu, this one leaves the last field empty; only the races give
    // a function that reports progress.
    engine.registerScene(
        {contract::kLoadingSceneIndex, std::string(contract::kLoadingScene), assembleLoading, {}});
}

}  // namespace lap
