/*
 * Assembles a race scene in stages that pass a RaceBuild along, each filling in what later ones
 * read. The standings come first, as the checkpoints and the path write into them and into
 * CircuitInfo; the path must exist before the opponents, and the opponents before the race screen
 * and the rescue. The circuit's geometry comes from a cache that lives as long as the program, so
 * racing the same circuit again does not generate it anew.
 */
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
    // Drawn and undrawn geometry are separate entries, so circuit 2 may be held twice. The lock
    // stays held during generation: a second caller waits for the result instead of making its
    // own. If generation throws, the entry stays null and the next call tries again.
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
        // The collider takes full sizes: a half height of 0.8 becomes a box 1.6 tall.
        o.addComponent<BoxCollider>().size = b.halfExtents * 2.0f;
    }
}

// What the stages of a race scene hand on to the next: the circuit, the standings on the
// environment object, the gates and the opponents' cars.
struct RaceBuild {
    RaceBuild(Scene& s, std::shared_ptr<const CircuitGeometry> g, int circuit)
        : scene(s), geo(std::move(g)), circuitNumber(circuit) {}
    Scene& scene;
    std::shared_ptr<const CircuitGeometry> geo;
    int circuitNumber = 0;
    int opponents = 0;
    // The pointers from here on are null, and the lists empty, until their stage has run; a stage
    // called too early would dereference null.
    SceneObject* env = nullptr;
    ScenePlayManager* spm = nullptr;
    CircuitInfo* info = nullptr;
    std::vector<SceneObject*> gates;   // the checkpoints in order, the finish last
    std::vector<SceneObject*> rivals;  // the opponents' cars in slot order
    SceneObject* path = nullptr;
};

// The standings and what they need.
void addStandings(RaceBuild& r) {
    SceneObject& env = r.scene.create(std::string(contract::kEnvironment));
    r.env = &env;
    r.spm = &env.addComponent<ScenePlayManager>();
    r.spm->blockAction = true;
    r.spm->lapNumber = float(r.geo->data.laps);
    r.info = &env.addComponent<CircuitInfo>();
    r.info->geometry = r.geo;
    r.info->circuitNumber = r.circuitNumber;
}

// The checkpoint gates as triggers, each slot's list of them in the standings.
void addCheckpoints(RaceBuild& r) {
    r.gates = buildCheckpointObjects(r.scene, *r.geo, &r.scene.create("Checkpoints"));
    for (size_t i = 0; i < r.gates.size(); ++i) {
        SceneObject& g = *r.gates[i];
        auto& box = g.addComponent<BoxCollider>();
        box.size = r.geo->checkpoints[i].halfExtents * 2.0f;
        box.isTrigger = true;
        // The last gate is the finish and gets no Checkpoint; addRaceScreen puts the Goal on it.
        // With ten gates, indices 0 to 8 are checkpoints.
        if (i + 1 < r.gates.size()) g.addComponent<Checkpoint>();
    }
    // All five slots get the full list, finish included, even on the circuit with two opponents.
    // The lists are appended to, so a second run would double them.
    for (int slot = 1; slot <= 5; ++slot)
        for (SceneObject* g : r.gates)
            slotFields(*r.spm, slot).checkpoints->push_back(&g->transform());
}

// The opponents' racing line, drawn in the debug view.
void addOpponentPath(RaceBuild& r) {
    SceneObject& path = r.scene.create("OpponentPath");
    path.addComponent<PathCar>().lineColor = {1.0f, 0.85f, 0.1f, 1.0f};
    buildPathNodes(r.scene, *r.geo, path);
    r.info->path = &path.transform();
    r.path = &path;
}

// The camera over the first grid place, and the sun.
void addCameraAndSun(Scene& scene, const CircuitPose& grid0) {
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
}

void addOpponents(RaceBuild& r) {
    for (int n = 1; n <= r.opponents; ++n) {
        CircuitPose slot = r.geo->opponentStart(n);
        // Opponent n lands at index n - 1, which addRescue relies on.
        r.rivals.push_back(&buildOpponentCar(r.scene, n, r.circuitNumber, r.path->transform(),
                                             slot.position, slot.rotation));
    }
}

// The race screen and its controller, with the player's car templates and the finish.
RaceHudParts addRaceScreen(RaceBuild& r, AdmobManager& admob, SceneObject& start) {
    RaceHudParts hud = assembleRaceHud(r.scene, *r.spm, r.rivals, *r.geo);
    PlayMenuManager& menu = *hud.menu;
    menu.admob = &admob;
    menu.intro = true;
    const SoundBank* sounds = r.scene.engine().service<SoundBank>();
    if (sounds) {
        menu.countdownClip = sounds->clip(sounds::kCountdown);
        menu.shotClip = sounds->clip(sounds::kShot);
    }
    menu.playerPrefabPos = &start.transform();
    for (int car = 0; car < 3; ++car)
        menu.playerPrefab.emplace_back(&buildPlayerCarTemplate(r.scene, car, r.circuitNumber));
    // Needs addCheckpoints to have run: back() on an empty list is undefined.
    Goal& goal = r.gates.back()->addComponent<Goal>();
    goal.menuManager = &menu;
    if (hud.yourLaps) hud.yourLaps->goal = &goal;
    return hud;
}

// Stuck cars are put back on the road at their last checkpoint.
void addRescue(RaceBuild& r, const RaceHudParts& hud) {
    Rescue& rescue = r.env->addComponent<Rescue>();
    for (const CheckpointVolume& cp : r.geo->checkpoints)
        rescue.places.push_back({cp.surface, cp.pose.rotation});
    rescue.lift[0] = playerStartHeight();
    for (int n = 1; n <= r.opponents; ++n) {
        CircuitPose slot = r.geo->opponentStart(n);
        // Recovers how high the car was placed above its grid slot, measured along the slot's up
        // direction. A car with its origin at 0.45 was built 0.47 up, so its lift is 0.47. This
        // holds only while the cars still stand where they were built. Index 0 is the player's.
        rescue.lift[size_t(n)] = glm::dot(
            r.rivals[size_t(n - 1)]->transform().position() - slot.position, slot.rotation * kUp);
    }
    // Holds a share of the geometry, so the check stays valid for as long as the callback exists.
    rescue.onCircuit = [geo = r.geo](const Vec3& p) { return geo->isOnCircuit(p); };
    rescue.fade = hud.rescueFade;
    Ref<Rescue> rescueRef(&rescue);
    if (hud.rescueButton) hud.rescueButton->onClick = [rescueRef] { rescueRef->request(); };
}

// The ghost of the best lap, in every race however it was entered.
void addGhost(Scene& scene) {
    const GameSettings* settings = scene.engine().service<GameSettings>();
    // With no folder to keep laps in, no ghost object is made at all.
    if (!settings || settings->dataFolder.empty()) return;
    GhostCar& ghost = scene.create(std::string(contract::kGhostLap)).addComponent<GhostCar>();
    ghost.folder = settings->dataFolder;
    // Without a GameManager the settings alone decide; with one, both must agree. A hidden ghost
    // still has its object and folder.
    ghost.show = settings->ghost && (!GameManager::GM || GameManager::GM->ghostCar != 0);
}

}  // namespace

void assembleRaceScene(Scene& scene, int circuitNumber) {
    // A run that draws nothing takes the geometry made without pictures.
    RaceBuild r(scene, circuitGeometry(circuitNumber, scene.engine().drawn()), circuitNumber);
    r.opponents = circuitNumber == contract::kCircuit02 ? 4 : 2;

    SceneObject& circuit = buildCircuitVisuals(scene, *r.geo);
    addTrackColliders(scene, *r.geo, circuit);
    addStandings(r);
    addCheckpoints(r);
    addOpponentPath(r);

    SceneObject& start = scene.create("PlayerStart");
    const CircuitPose grid0 = r.geo->playerStart();
    start.transform().setPositionAndRotation(
        grid0.position + grid0.rotation * Vec3(0, playerStartHeight(), 0), grid0.rotation);
    addCameraAndSun(scene, grid0);

    AdmobManager& admob = addAdmobManager(scene);
    // The cars must stand before the screen is built, because the minimap markers are bound to
    // them there.
    addOpponents(r);
    RaceHudParts hud = addRaceScreen(r, admob, start);
    addRescue(r, hud);
    addGhost(scene);
}

}  // namespace lap
