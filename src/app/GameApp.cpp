#include "app/GameApp.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>

#include "ads/AdSettings.h"
#include "app/AudioCapture.h"
#include "app/Config.h"
#include "app/FlowCamera.h"
#include "app/FlowScript.h"
#include "app/InputRecorder.h"
#include "state/GameSettings.h"
#include "app/RaceRun.h"
#include "platform/ads/DesktopAds.h"
#include "platform/ads/DesktopAdsOverlay.h"
#include "platform/audio/AudioInstall.h"
#include "platform/audio/SoundBank.h"
#include "platform/core/Engine.h"
#include "platform/core/FrameTimes.h"
#include "platform/core/HeadlessHost.h"
#include "platform/core/Log.h"
#include "platform/input/DeviceInputFeeder.h"
#include "platform/input/InputScript.h"
#include "platform/input/SdlEventRouter.h"
#include "platform/render/WindowHost.h"
#include "platform/ui/UiRenderer.h"
#include "platform/ui/UiSystem.h"
#include "platform/net/HttpClient.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/store/SettingsStore.h"
#include "scenes/Scenes.h"
#include "state/GameManager.h"
#include "state/SceneContract.h"

namespace lap {

void NetPacer::beginFrame(Engine&) {
    if (http_.running() > 0) http_.wait(16);
}

// A machine without sound cards and without a sound server (a build machine, a server
// under a virtual display) plays silently; asking its sound library anyway only fills
// the terminal with its complaints.
bool soundHardwareLikely() {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists("/dev/snd", ec)) return true;
    if (std::getenv("PULSE_SERVER")) return true;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"))
        if (fs::exists(std::string(run) + "/pulse/native", ec) || fs::exists(std::string(run) + "/pipewire-0", ec))
            return true;
    return false;
}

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
    audio.output = options.headless || !soundHardwareLikely() ? AudioOptions::Output::Silent : AudioOptions::Output::Default;
    if (!options.audioWave.empty()) {
        if (options.headless) {
            // Headless: rendered offline frame by frame, so the recording has true length.
            audio.output = AudioOptions::Output::Loopback;
            audio.sampleRate = 22050;
            audio.channels = 1;
        } else {
            audio.waveFile = options.audioWave;
        }
    }
    AudioInstallation sound = installAudio(engine, audio);
    if (options.headless && !options.audioWave.empty() && sound.openal) {
        s.capture = std::make_shared<AudioCapture>(engine, *sound.openal, audio.sampleRate, audio.channels,
                                                   options.audioWave);
    }
    // Nothing will be heard without a sound output: the clips keep their lengths only.
    SoundBank::Options bank;
    bank.synthesise = !sound.silent();
    installSoundBank(engine, bank);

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
    if (!options.recordInput.empty()) {
        // Found unwritable now, not after the race.
        std::string probe = options.recordInput + ".part";
        if (!std::ofstream(probe)) {
            s.error = "--record-input " + options.recordInput + ": cannot be written";
            return s;
        }
        std::remove(probe.c_str());
        s.recorder = std::make_shared<InputRecorder>(engine, options.recordInput);
    }
    HttpSettings net;
    net.timeoutMs = config.httpTimeoutMs;
    HttpClient& http = installNet(engine, net);
    if (options.headless) {
        // Headless frames run faster than real time; while a request is out, each frame
        // waits for the network up to its own length, so answers arrive when a player's
        // game would see them.
        s.netPacer = std::make_shared<NetPacer>(engine, http);
    }
    DesktopAdsOptions ads;
    if (options.headless) ads.autoCloseSeconds = 2.0;
    s.ads = installDesktopAds(engine, ads);
    s.adsOverlay = std::make_shared<DesktopAdsOverlay>(engine, *s.ads);
    installPhysics(engine);
    engine.seed(options.seed);
    registerGameScenes(engine);
    return s;
}

namespace {

// The start scene, then the one asked for if any; a scene that cannot start is logged.
bool startScene(Engine& engine, const std::string& scene) {
    bool started = engine.loadSceneNow(contract::kStartSceneIndex);
    if (started && !scene.empty()) {
        // Another scene first: the start scene still makes the game state that lasts the
        // run, and the promotion request counts as made (there is none).
        if (GameManager::GM) GameManager::GM->callHasbeenMade = true;
        int index = 0;
        auto [p, ec] = std::from_chars(scene.data(), scene.data() + scene.size(), index);
        started = ec == std::errc() && p == scene.data() + scene.size() ? engine.loadSceneNow(index)
                                                                         : engine.loadSceneNow(scene);
    }
    if (!started) log::error("cannot start: no scene '" + scene + "'");
    return started;
}

class QualityForRun : public EngineSystem {
public:
    QualityForRun(Engine& e, int level) : engine_(e), level_(level) { engine_.addSystem(this); }
    ~QualityForRun() override { engine_.removeSystem(this); }
    void endFrame(Engine& e) override {
        if (!applied_) e.quality().setLevel(level_);
        applied_ = true;
    }

private:
    Engine& engine_;
    int level_;
    bool applied_ = false;
};

// What a windowed run measured of itself: how long the first frame took from the
// program's start, and its frame times swap to swap.
void writeWindowReport(Engine& engine, const Options& options, const WindowRunStats& stats) {
    FrameTimeSummary f = summariseFrameTimes(stats.frameMs);
    nlohmann::ordered_json j;
    j["circuit"] = options.circuit;
    j["car"] = GameManager::GM ? GameManager::GM->carSelected : options.car;
    j["quality"] = engine.quality().level();
    j["frames"] = stats.frames;
    j["firstFrameMs"] = stats.programStartToFirstFrameMs;
    j["frameMs"] = {{"median", f.medianMs}, {"p99", f.p99Ms}, {"max", f.maxMs}};
    std::string text = j.dump(2) + "\n";
    if (options.report == "-") {
        std::fputs(text.c_str(), stdout);
        return;
    }
    std::ofstream out(options.report);
    out << text;
    if (!out) log::error("cannot write the report to " + options.report);
}

// The window, the 3D renderer, the interface drawn over it and the input it takes.
int runWithWindow(Engine& engine, GameServices& services, const Options& options) {
    UiSystem ui(engine);
    SdlEventRouter router(&ui, services.devices.get());
    auto hooks = std::make_shared<WindowHooks>();
    engine.setService<WindowHooks>(hooks);
    UiRenderer interfaceRenderer;
    // The fonts bake while the window and its context open.
    std::future<bool> fonts = std::async(std::launch::async, [&] { return interfaceRenderer.preloadFonts(); });
    hooks->addEventListener([&](const SDL_Event& e) { router.handle(e); });
    hooks->addGlLifecycle(
        [&] {
            if (fonts.valid()) fonts.wait();
            interfaceRenderer.init();
        },
        [&] { interfaceRenderer.shutdown(); });
    hooks->addOverlayPass([&](int w, int h) {
        ui.setFramebufferSize(w, h);
        interfaceRenderer.draw(engine, w, h);
    });
    if (options.circuit != 0) {
        RaceStart race = startRace(engine, options);
        if (!race.error.empty()) {
            log::error(race.error);
            return 2;
        }
    } else if (!startScene(engine, options.scene)) {
        return 2;
    }
    // The game state applies the stored level in the first frame; a level given for this
    // run goes on top of it once that frame is over.
    std::unique_ptr<QualityForRun> quality;
    if (options.quality >= 0) quality = std::make_unique<QualityForRun>(engine, options.quality);
    WindowHostOptions w;
    w.vsync = options.vsync;
    w.fullscreen = options.fullscreen;
    w.width = options.width;
    w.height = options.height;
    w.screenshotPath = options.screenshot;
    w.screenshotFrame = options.frames;
    w.maxFrames = options.frames > 0 ? options.frames : 0;
    w.debugDraw = options.debugDraw;
    w.recordFrameTimes = !options.report.empty();
    WindowRunStats stats;
    int status = runWindowed(engine, w, &stats);
    if (!options.report.empty()) writeWindowReport(engine, options, stats);
    return status;
}

}  // namespace

int runGame(const Options& options) {
    Engine engine;
    GameServices services = installGameServices(engine, options);
    if (!services.error.empty()) {
        log::error(services.error);
        return 2;
    }
    // The recording is kept however the run ended.
    auto keepRecording = [&](int status) {
        std::string error;
        if (services.recorder && !services.recorder->finish(error)) {
            log::error(error);
            return status ? status : 1;
        }
        return status;
    };
    if (!options.headless) {
        int status = runWithWindow(engine, services, options);
        services.store->save();
        return keepRecording(status);
    }
    HeadlessHost host(engine);
    // Nothing is shown headless: what only shapes the picture is left undone.
    engine.setDrawn(false);
    int status = 0;
    if (options.circuit != 0) {
        status = runRace(engine, host, options, services.dataDir);
    } else if (!options.flow.empty()) {
        FlowScript script;
        std::string error;
        if (!FlowScript::load(options.flow, script, error)) {
            log::error(error);
            return 2;
        }
        if (!startScene(engine, options.scene)) return 2;
        bool pictures = false;
        for (const FlowStep& step : script.steps) pictures |= step.verb == "shot";
        std::unique_ptr<FlowCamera> camera;
        if (pictures) camera = std::make_unique<FlowCamera>();
        engine.setDrawn(pictures);
        FlowResult result = runFlow(engine, host, *services.devices, script, services.dataDir, options.seed, camera.get());
        if (!result.ok) {
            std::fprintf(stderr, "lapline: flow %s: %s\n", options.flow.c_str(), result.failure.c_str());
            status = 3;
        }
    } else {
        if (!startScene(engine, options.scene)) return 2;
        if (options.frames >= 0)
            host.runFrames(options.frames);
        else
            host.runUntil([] { return false; }, INT64_MAX);
    }
    // An orderly end: whatever the game wrote is persisted.
    services.store->save();
    if (services.capture && !services.capture->finish()) status = status ? status : 1;
    return keepRecording(status);
}

}  // namespace lap
