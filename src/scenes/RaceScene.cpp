#include "scenes/RaceScene.h"

#include <map>
#include <mutex>

#include "ads/AdmobManager.h"
#include "hud/CameraManager.h"
#include "hud/YourLaps.h"
#include "opponents/PathCar.h"
#include "platform/audio/SoundBank.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "race/Checkpoint.h"
#include "race/GhostCar.h"
#include "race/Goal.h"
#include "race/Rescue.h"
#include "race/ScenePlayManager.h"
#include "race/Slots.h"
#include "scenes/CarTemplates.h"
#include "scenes/RaceHudAssembly.h"
#include "scenes/Scenes.h"
#include "scenes/circuit/CircuitGeometry.h"
#include "scenes/circuit/CircuitVisuals.h"
#include "screens/PlayMenuManager.h"
#include "state/GameManager.h"
#include "state/GameSettings.h"
#include "state/SceneContract.h"

namespace lap {

std::shared_ptr<const CircuitGeometry> circuitGeometry(int circuitNumber, bool pictures) {
    static std::mutex mutex;
    static std::map<std::pair<int, bool>, std::shared_ptr<const CircuitGeometry>> made;
    std::lock_guard lock(mutex);
    auto& g = made[{circuitNumber, pictures}];
    if (!g)
        g = std::make_shared<const CircuitGeometry>(
            generateCircuitGeometry(loadCircuit(circuitNumber), pictures));
    return g;
}

namespace {

void addTrackColliders(Scene& scene, const CircuitGeometry& geo, SceneObject& root) {
    SceneObject& ground = scene.create("Ground", &root);
    ground.addComponent<MeshCollider>().mesh = geo.groundCollision;
    SceneObject& barriers = scene.create("Barriers", &root);
    for (size_t i = 0; i < geo.barriers.size(); ++i) {
        const CircuitBox& b = geo.barriers[i];
        SceneObject& o = scene.create("Barrier (" + std::to_string(i) + ")", &barriers);
        o.transform().setPositionAndRotation(b.centre, b.rotation);
        o.addComponent<BoxCollider>().size = b.halfExtents * 2.0f;
    }
}

}  // namespace

void assembleRaceScene(Scene& scene, int circuitNumber) {
    std::shared_ptr<const CircuitGeometry> geo =
        circuitGeometry(circuitNumber, scene.engine().drawn());
    const bool fiveCars = circuitNumber == contract::kCircuit02;
    const int opponents = fiveCars ? 4 : 2;
    Engine& engine = scene.engine();

    SceneObject& circuit = buildCircuitVisuals(scene, *geo);
    addTrackColliders(scene, *geo, circuit);

    // The standings and what they need.
    SceneObject& env = scene.create(std::string(contract::kEnvironment));
    ScenePlayManager& spm = env.addComponent<ScenePlayManager>();
    spm.blockAction = true;
    spm.lapNumber = float(geo->data.laps);
    CircuitInfo& info = env.addComponent<CircuitInfo>();
    info.geometry = geo;
    info.circuitNumber = circuitNumber;

    std::vector<SceneObject*> gates =
        buildCheckpointObjects(scene, *geo, &scene.create("Checkpoints"));
    for (size_t i = 0; i < gates.size(); ++i) {
        SceneObject& g = *gates[i];
        auto& box = g.addComponent<BoxCollider>();
        box.size = geo->checkpoints[i].halfExtents * 2.0f;
        box.isTrigger = true;
        if (i + 1 < gates.size()) g.addComponent<Checkpoint>();
    }
    for (int slot = 1; slot <= 5; ++slot)
        for (SceneObject* g : gates) slotFields(spm, slot).checkpoints->push_back(&g->transform());

    // The opponents' racing line, drawn in the debug view.
    SceneObject& path = scene.create("OpponentPath");
    path.addComponent<PathCar>().lineColor = {1.0f, 0.85f, 0.1f, 1.0f};
    buildPathNodes(scene, *geo, path);
    info.path = &path.transform();

    SceneObject& start = scene.create("PlayerStart");
    const CircuitPose grid0 = geo->playerStart();
    start.transform().setPositionAndRotation(
        grid0.position + grid0.rotation * Vec3(0, playerStartHeight(), 0), grid0.rotation);

    // Camera and sun.
    SceneObject& camera = scene.create("Main Camera");
    camera.setTag(std::string(contract::kTagMainCamera));
    Camera& cam = camera.addComponent<Camera>();
    cam.fieldOfView = 62;
    cam.farClip = 1200;
    camera.addComponent<CameraManager>();
    camera.transform().setPositionAndRotation(grid0.position + Vec3(0, 4, 0), grid0.rotation);
    SceneObject& sun = scene.create("Sun");
    sun.transform().setRotation(fromEuler({48, 35, 0}));
    sun.addComponent<DirectionalLight>();

    AdmobManager& admob = addAdmobManager(scene);

    std::vector<SceneObject*> rivals;
    for (int n = 1; n <= opponents; ++n) {
        CircuitPose slot = geo->opponentStart(n);
        rivals.push_back(&buildOpponentCar(scene, n, circuitNumber, path.transform(), slot.position,
                                           slot.rotation));
    }

    // The race screen and its controller.
    RaceHudParts hud = assembleRaceHud(scene, spm, rivals, *geo);
    PlayMenuManager& menu = *hud.menu;
    menu.admob = &admob;
    menu.intro = true;
    const SoundBank* sounds = engine.service<SoundBank>();
    if (sounds) {
        menu.countdownClip = sounds->clip(sounds::kCountdown);
        menu.shotClip = sounds->clip(sounds::kShot);
    }
    menu.playerPrefabPos = &start.transform();
    for (int car = 0; car < 3; ++car)
        menu.playerPrefab.emplace_back(&buildPlayerCarTemplate(scene, car, circuitNumber));
    Goal& goal = gates.back()->addComponent<Goal>();
    goal.menuManager = &menu;
    if (hud.yourLaps) hud.yourLaps->goal = &goal;

    // Stuck cars are put back on the road at their last checkpoint.
    Rescue& rescue = env.addComponent<Rescue>();
    for (const CheckpointVolume& cp : geo->checkpoints)
        rescue.places.push_back({cp.surface, cp.pose.rotation});
    rescue.lift[0] = playerStartHeight();
    for (int n = 1; n <= opponents; ++n) {
        CircuitPose slot = geo->opponentStart(n);
        rescue.lift[size_t(n)] = glm::dot(
            rivals[size_t(n - 1)]->transform().position() - slot.position, slot.rotation * kUp);
    }
    rescue.onCircuit = [geo](const Vec3& p) { return geo->isOnCircuit(p); };
    rescue.fade = hud.rescueFade;
    Ref<Rescue> rescueRef(&rescue);
    if (hud.rescueButton) hud.rescueButton->onClick = [rescueRef] { rescueRef->request(); };

    // The ghost of the best lap, in every race however it was entered.
    const GameSettings* settings = engine.service<GameSettings>();
    if (settings && !settings->dataFolder.empty()) {
        GhostCar& ghost = scene.create("GhostLap").addComponent<GhostCar>();
        ghost.folder = settings->dataFolder;
        ghost.show = settings->ghost && (!GameManager::GM || GameManager::GM->ghostCar != 0);
    }
}

}  // namespace lap
