#pragma once
// The main menu opened the way the game opens it (start scene first, then "MainMenu" by
// name), with the scenes it leaves for, and the exit confirmation's component on the
// game state so QUIT has somewhere to go.
#include <memory>

#include "../../screens/ScreenGame.h"
#include "Backdrops.h"
#include "platform/core/Scene.h"
#include "scenes/ui/MainMenuScene.h"
#include "scenes/ui/UiKit.h"
#include "screens/IsWantingToExit.h"

namespace lap::screentest {

struct MenuScreen {
    Game game;
    MainMenuAssets assets;
    MainMenuScene menu;
    bool backdrop = false;  // the painted showroom behind the panels
    Ref<RawImage> view;
    // The stand-in car shows where the preview models would (main and car panels).
    void showCar(bool on) {
        if (RawImage* v = view.get()) v->texture = backdrop::paintShowroom(on);
    }

    void open() {
        game.engine.registerScene({contract::kMainMenuIndex,
                                   std::string(contract::kMainMenu),
                                   [this](Scene& s) {
                                       menu = assembleMainMenu(s, assets);
                                       if (backdrop) {
                                           SceneObject& world =
                                               ui::canvasObject(s, "WorldView", -10);
                                           auto& raw =
                                               ui::fill(world, "View").addComponent<RawImage>();
                                           raw.texture = backdrop::paintShowroom();
                                           raw.raycastTarget = false;
                                           view = &raw;
                                       }
                                   },
                                   {}});
        game.scene(contract::kLoadingSceneIndex, contract::kLoadingScene, {});
        game.scene(contract::kRace01Index, contract::kRace01, {});
        game.scene(contract::kRace02Index, contract::kRace02, {});
        auto extras = game.startExtras;
        game.startExtras = [extras](Scene& s, SceneObject& holder) {
            holder.addComponent<IsWantingToExit>();
            if (extras) extras(s, holder);
        };
        game.boot();
        game.gm().appHasStarted = true;
        game.engine.loadScene(contract::kMainMenu);
        game.host.frame();
        game.host.frame();
    }
    // Past the black cover of the menu's first second.
    void settle() { game.seconds(1.1); }
};

}  // namespace lap::screentest
