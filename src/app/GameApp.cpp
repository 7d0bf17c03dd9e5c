#include "app/GameApp.h"

#include <charconv>

#include "ads/AdSettings.h"
#include "app/Config.h"
#include "app/GameSettings.h"
#include "app/RaceRun.h"
#include "platform/ads/DesktopAds.h"
#include "platform/audio/AudioInstall.h"
#include "platform/audio/SoundBank.h"
#include "platform/core/Engine.h"
#include "platform/core/HeadlessHost.h"
#include "platform/core/Log.h"
#include "platform/input/DeviceInputFeeder.h"
#include "platform/input/InputScript.h"
#include "platform/net/HttpClient.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/store/SettingsStore.h"
#include "scenes/Scenes.h"
#include "state/SceneContract.h"

namespace lap {

GameServices installGameServices(Engine& engine, const Options& options) {
    GameServices s;
    std::string warnings;
    Config config = loadConfig(options.config.empty() ? defaultConfigPath() : options.config, warnings);
    if (!warnings.empty()) log::warning("settings file: " + warnings.substr(0, warnings.size() - 1));
    if (!config.adAppId.empty()) AdSettings::current().appID = config.adAppId;
    if (!config.adBannerId.empty()) AdSettings::current().bannerID_Android = config.adBannerId;
    if (!config.adInterstitialId.empty()) AdSettings::current().intersticialID_Android = config.adInterstitialId;

    s.dataDir = options.dataDir.empty() ? defaultDataFolder() : options.dataDir;
    s.store = std::shared_ptr<SettingsStore>(SqliteStore::open(s.dataDir));
    engine.setService<SettingsStore>(s.store);

    auto settings = std::make_shared<GameSettings>();
    settings->promoUrl = options.promoUrl.empty() ? config.promoUrl : options.promoUrl;
    settings->headless = options.headless;
    engine.setService<GameSettings>(settings);

    // Sound first: the sound library reads its configuration once per process.
    AudioOptions audio;
    audio.output = options.headless ? AudioOptions::Output::Silent : AudioOptions::Output::Default;
    audio.waveFile = options.audioWave;
    AudioInstallation sound = installAudio(engine, audio);
    log::info(sound.description);
    installSoundBank(engine);

    s.devices = std::make_shared<DeviceInputFeeder>(engine);
    if (!options.inputScript.empty()) {
        InputScript script;
        std::string error;
        if (!InputScript::load(options.inputScript, script, error)) {
            s.error = "input script: " + error;
            return s;
        }
        s.devices->play(script);
    }
    HttpSettings net;
    net.timeoutMs = config.httpTimeoutMs;
    installNet(engine, net);
    DesktopAdsOptions ads;
    if (options.headless) ads.autoCloseSeconds = 2.0;
    installDesktopAds(engine, ads);
    installPhysics(engine);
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
    if (!services.error.empty()) {
        log::error(services.error);
        return 2;
    }
    if (!options.headless) {
        log::error("the windowed host is not part of this build yet; use --headless");
        return 2;
    }
    HeadlessHost host(engine);
    int status = 0;
    if (options.circuit != 0) {
        status = runRace(engine, host, options, services.dataDir);
    } else {
        if (!startScene(engine, options.scene)) {
            log::error("cannot start: no scene '" + options.scene + "'");
            return 2;
        }
        if (options.frames >= 0)
            host.runFrames(options.frames);
        else
            host.runUntil([] { return false; }, INT64_MAX);
    }
    // An orderly end: whatever the game wrote is persisted.
    services.store->save();
    return status;
}

}  // namespace lap
