#pragma once
// A race scene with the race screen and stand-in cars: the player's car tagged "Player"
// and its opponents, placed along the circuit when its geometry is asked for, so the
// minimap has something to show.
#include <memory>

#include "../../platform/ui/SampleHud.h"
#include "../../screens/ScreenGame.h"
#include "hud/BlipGUI.h"
#include "hud/MiniMapGUI.h"
#include "platform/core/Scene.h"
#include "scenes/circuit/CircuitGeometry.h"
#include "scenes/ui/RaceHud.h"

namespace lap::screentest {

struct RaceScreen {
    Game game;
    RaceHudOptions options;
    RaceHud hud;
    Ref<SceneObject> player;
    std::vector<Ref<SceneObject>> opponents;
    std::unique_ptr<CircuitGeometry> circuit;  // with real geometry only
    bool backdrop = false;                     // a painted road under the screen

    // The real circuit (slower: a second or so) or a small painted picture.
    void useCircuit(int circuitNumber) {
        circuit =
            std::make_unique<CircuitGeometry>(generateCircuitGeometry(loadCircuit(circuitNumber)));
        options.cars = circuit->data.cars;
        options.laps = circuit->data.laps;
        options.circuitPicture = circuit->map.picture;
        options.pictureMapping = {circuit->map.worldMin, circuit->map.metresPerPixel,
                                  circuit->map.size};
    }

    void open() {
        game.scene(contract::kRace01Index, contract::kRace01, [this](Scene& s) { build(s); });
        game.boot();
        game.engine.loadScene(contract::kRace01);
        game.host.frame();
        game.host.frame();
    }

    void build(Scene& s) {
        if (backdrop) {
            SceneObject& world = ui::canvasObject(s, "WorldView", -10);
            auto& raw = ui::fill(world, "View").addComponent<RawImage>();
            raw.texture = uitest::paintRaceView();
            raw.raycastTarget = false;
        }
        hud = buildRaceHud(s, options);
        SceneObject& car = s.create("PlayerCar");
        car.setTag(std::string(contract::kTagPlayer));
        player = &car;
        for (int i = 1; i < options.cars; ++i) {
            SceneObject& o = s.create("Opponent" + std::to_string(i));
            o.setTag(std::string(contract::kCarTags[i]));
            opponents.push_back(&o);
            hud.blips[size_t(i)]->Target = &o.transform();
        }
        hud.miniMap->target = &car.transform();
        if (circuit) placeOnTrack();
    }

    // The player a little way round the lap, the opponents spread ahead and behind.
    void placeOnTrack() {
        const CentreLine& line = circuit->centre;
        auto place = [&](SceneObject& o, float s, float lateral) {
            Vec3 p = line.positionAt(s), d = line.directionAt(s);
            Vec3 right = glm::normalize(glm::cross(kUp, d));
            o.transform().setPositionAndRotation(p + right * lateral, lookRotation(d));
        };
        float at = circuit->length() * 0.45f;
        place(*player, at, 1.5f);
        const float gaps[4] = {34, -26, 70, -60};
        for (size_t i = 0; i < opponents.size(); ++i)
            place(*opponents[i], at + gaps[i], i % 2 ? -2.0f : 2.0f);
    }
};

}  // namespace lap::screentest
