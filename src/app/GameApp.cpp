#include "app/GameApp.h"

#include <charconv>

#include "platform/ads/DesktopAds.h"
#include "platform/core/Engine.h"
#include "platform/core/HeadlessHost.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/store/SettingsStore.h"
#include "scenes/Scenes.h"
#include "state/SceneContract.h"

namespace lap {

GameServices installGameServices(Engine& engine, const Options& options) {
    GameServices s;
    std::string folder = options.dataDir.empty() ? defaultDataFolder() : options.dataDir;
    s.store = std::shared_ptr<SettingsStore>(SqliteStore::open(folder));
    engine.setService<SettingsStore>(s.store);
    engine.setService<Input>(std::make_shared<Input>());
    DesktopAdsOptions ads;
    if (options.headless) ads.autoCloseSeconds = 2.0;
    installDesktopAds(engine, ads);
    engine.seed(options.seed);
    registerGameScenes(engine);
    return s;
}

namespace {
bool startScene(Engine& engine, const std::string& scene) {
    if (scene.empty()) return engine.loadSceneNow(contract::kStartSceneIndex);
    int index = 0;
    auto [p, ec] = std::from_chars(scene.data(), scene.data() + scene.size(), index);
    if (ec == std::errc() && p == scene.data() + scene.size()) return engine.loadSceneNow(index);
    return engine.loadSceneNow(scene);
}
}  // namespace

int runGame(const Options& options) {
    Engine engine;
    GameServices services = installGameServices(engine, options);
    if (!startScene(engine, options.scene)) {
        log::error("cannot start: no scene '" + options.scene + "'");
        return 2;
    }
    if (!options.headless) {
        log::error("the windowed host is not part of this build yet; use --headless");
        return 2;
    }
    HeadlessHost host(engine);
    if (options.frames >= 0)
        host.runFrames(options.frames);
    else
        host.runUntil([] { return false; }, INT64_MAX);
    // An orderly end: whatever the game wrote is persisted.
    services.store->save();
    return 0;
}

}  // namespace lap
