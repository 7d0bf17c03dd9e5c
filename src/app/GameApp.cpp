#include "app/GameApp.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>

#include "ads/AdSettings.h"
#include "app/AudioCapture.h"
#include "app/ComponentLookup.h"
#include "app/Config.h"
#include "app/FlowCamera.h"
#include "app/FlowScript.h"
#include "app/GameIcon.h"
#include "app/InputRecorder.h"
#include "app/RaceRun.h"
#include "platform/ads/DesktopAds.h"
#include "platform/ads/DesktopAdsOverlay.h"
#include "platform/audio/AudioInstall.h"
#include "platform/audio/SoundBank.h"
#include "platform/core/AssetDir.h"
#include "platform/core/Engine.h"
#include "platform/core/FrameTimes.h"
#include "platform/core/HeadlessHost.h"
#include "platform/core/Log.h"
#include "platform/core/Printable.h"
#include "platform/input/DeviceInputFeeder.h"
#include "platform/input/InputScript.h"
#include "platform/input/SdlEventRouter.h"
#include "platform/net/HttpClient.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/WindowHost.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/UiRenderer.h"
#include "platform/ui/UiSystem.h"
#include "scenes/Scenes.h"
#include "screens/PlayMenuManager.h"
#include "screens/RaceEntryClock.h"
#include "state/GameManager.h"
#include "state/GameSettings.h"
#include "state/RecordKeys.h"
#include "state/SceneContract.h"

namespace lap {

void NetPacer::endFrame(Engine&) {
    // Every request of this frame has its answer (or its own time limit's failure) by the
    // next frame, however busy the machine: a headless run sees the network the same way
    // each time. A minute of wall time is beyond any request's limit.
    auto start = std::chrono::steady_clock::now();
    while (http_.running() > 0 &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
        http_.wait(20);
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
        if (fs::exists(std::string(run) + "/pulse/native", ec) ||
            fs::exists(std::string(run) + "/pipewire-0", ec))
            return true;
    return false;
}

namespace {

// The ad identifiers the settings file gives replace the built-in ones.
void applyAdSettings(const Config& config) {
    if (!config.adAppId.empty()) AdSettings::current().appID = config.adAppId;
    if (!config.adBannerId.empty()) AdSettings::current().bannerID_Android = config.adBannerId;
    if (!config.adInterstitialId.empty())
        AdSettings::current().intersticialID_Android = config.adInterstitialId;
}

// The store in the data folder, and the run's settings the game reads as a service.
void installStoreAndSettings(Engine& engine, const Options& options, const Config& config,
                             GameServices& s) {
    s.dataDir = options.dataDir.empty() ? defaultDataFolder() : options.dataDir;
    s.store = std::shared_ptr<SettingsStore>(SqliteStore::open(s.dataDir));
    engine.setService<SettingsStore>(s.store);

    auto settings = std::make_shared<GameSettings>();
    settings->promoUrl = options.promoUrl.empty() ? config.promoUrl : options.promoUrl;
    settings->headless = options.headless;
    settings->dataFolder = s.dataDir;
    settings->ghost = options.ghost;
    engine.setService<GameSettings>(settings);
}

// The sound output (or a recording of it) and the sound bank; false with s.error set when
// a recording was asked for and cannot be made.
bool installSound(Engine& engine, const Options& options, GameServices& s) {
    AudioOptions audio;
    audio.output = options.headless || !soundHardwareLikely() ? AudioOptions::Output::Silent
                                                              : AudioOptions::Output::Default;
    if (!options.audioWave.empty()) {
        // Rendered offline frame by frame, headless or in a window, so the recording has
        // the run's true length and needs no sound card.
        audio.output = AudioOptions::Output::Loopback;
        audio.sampleRate = 22050;
        audio.channels = 1;
    }
    AudioInstallation sound = installAudio(engine, audio);
    if (!options.audioWave.empty() && !sound.openal) {
        s.error = "--audio-wave: the sound library cannot record here (no loopback device)";
        s.errorStatus = 1;
        return false;
    }
    if (!options.audioWave.empty()) {
        s.capture = std::make_shared<AudioCapture>(engine, *sound.openal, audio.sampleRate,
                                                   audio.channels, options.audioWave);
    }
    // Nothing will be heard without a sound output: the clips keep their lengths only, and
    // the silent device is not told each frame what every source plays (the sources keep
    // their own state as they would with a device).
    if (sound.silent() && !s.capture) engine.removeSystem(sound.system);
    SoundBank::Options bank;
    bank.synthesise = !sound.silent();
    bank.raceMusicLater = true;  // the first race is seconds away: the start does not wait
    installSoundBank(engine, bank);
    return true;
}

// The devices with the keys in force, an input script to play and a recording of the
// input; false with s.error set when the script cannot be read.
bool installInput(Engine& engine, const Options& options, const Config& config, GameServices& s) {
    s.devices = std::make_shared<DeviceInputFeeder>(engine);
    s.devices->bindKeys(config.keys);
    engine.setService<DeviceInputFeeder>(s.devices);
    engine.setService<KeyBindings>(std::make_shared<KeyBindings>(config.keys));
    if (!options.inputScript.empty()) {
        InputScript script;
        std::string error;
        if (!InputScript::load(options.inputScript, script, error)) {
            s.error = "input script: " + error;
            return false;
        }
        s.devices->play(script);
    }
    if (!options.recordInput.empty())
        s.recorder = std::make_shared<InputRecorder>(engine, options.recordInput);
    return true;
}

// The network and the house ads shown through their overlay.
void installNetAndAds(Engine& engine, const Options& options, const Config& config,
                      GameServices& s) {
    HttpSettings net;
    net.timeoutMs = config.httpTimeoutMs;
    HttpClient& http = installNet(engine, net);
    if (options.headless) {
        // Headless frames run faster than real time; game time stands still while a
        // request is out, so its answer arrives in the frame after it was asked for.
        s.netPacer = std::make_shared<NetPacer>(engine, http);
    }
    DesktopAdsOptions ads;
    if (options.headless) ads.autoCloseSeconds = 2.0;
    s.ads = installDesktopAds(engine, ads);
    s.adsOverlay = std::make_shared<DesktopAdsOverlay>(engine, *s.ads);
}

}  // namespace

GameServices installGameServices(Engine& engine, const Options& options) {
    GameServices s;
    std::string warnings;
    Config config =
        loadConfig(options.config.empty() ? defaultConfigPath() : options.config, warnings);
    if (!warnings.empty())
        log::warning("settings file: " + warnings.substr(0, warnings.size() - 1));
    applyAdSettings(config);
    installStoreAndSettings(engine, options, config, s);
    // Sound first: the sound library reads its configuration once per process.
    if (!installSound(engine, options, s)) return s;
    if (!installInput(engine, options, config, s)) return s;
    installNetAndAds(engine, options, config, s);
    installPhysics(engine);
    engine.seed(options.seed);
    registerGameScenes(engine);
    return s;
}

namespace {

bool parsesAsIndex(const std::string& s, int& index) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), index);
    return ec == std::errc() && p == s.data() + s.size();
}

bool knownScene(Engine& engine, const std::string& scene) {
    int index = 0;
    return parsesAsIndex(scene, index) ? engine.sceneEntry(index) != nullptr
                                       : engine.sceneEntry(scene) != nullptr;
}

std::string sceneList(Engine& engine) {
    std::string list;
    for (int i = 0; const SceneEntry* e = engine.sceneEntry(i); ++i)
        list += (list.empty() ? "" : ", ") + e->name + " (" + std::to_string(i) + ")";
    return list;
}

// The start scene, then the one asked for if any; a scene that cannot start is logged.
bool startScene(Engine& engine, const std::string& scene) {
    if (!scene.empty() && !knownScene(engine, scene)) {
        std::fprintf(stderr, "lapline: --scene: no scene %s; the scenes are %s\n",
                     inQuotes(scene).c_str(), sceneList(engine).c_str());
        return false;
    }
    bool started = engine.loadSceneNow(contract::kStartSceneIndex);
    if (started && !scene.empty()) {
        // Another scene first: the start scene still makes the game state that lasts the
        // run, and the promotion request counts as made (there is none).
        if (GameManager::GM) GameManager::GM->callHasbeenMade = true;
        int index = 0;
        started =
            parsesAsIndex(scene, index) ? engine.loadSceneNow(index) : engine.loadSceneNow(scene);
    }
    return started;
}

// A level given for this run, put over the stored one (which the game state applies in its
// first frame) before the first frame is drawn: no frame is drawn, and no shadow map or
// program made, at a level the run never asked for. The menu still switches it later.
class QualityForRun {
public:
    explicit QualityForRun(int level) : level_(level) {}
    void beforeDraw(Engine& e) {
        if (!applied_) e.quality().setLevel(level_);
        applied_ = true;
    }

private:
    int level_;
    bool applied_ = false;
};

// The options panel's full screen choice, as the store holds it.
bool storedFullScreen(Engine& engine) {
    SettingsStore* store = engine.service<SettingsStore>();
    if (!store) return false;
    records::declareTo(*store);
    return store->getInt(records::recordKey(&GameManager::fullScreen), 0) != 0;
}

// What a windowed run measured of itself: how long the first frame took from the
// program's start, and its frame times swap to swap.
void addWindowFields(nlohmann::ordered_json& j, Engine& engine, const WindowRunStats& stats) {
    FrameTimeSummary f = summariseFrameTimes(stats.frameMs);
    j["quality"] = engine.quality().level();
    j["firstFrameMs"] = stats.programStartToFirstFrameMs;
    if (const RaceEntryClock* clock = engine.service<RaceEntryClock>())
        if (clock->uncoveredMs() >= 0) {
            j["startRaceToRaceMs"] = clock->firstFrameMs();
            j["startRaceToUncoveredRaceMs"] = clock->uncoveredMs();
        }
    j["frameMs"] = {{"median", f.medianMs}, {"p99", f.p99Ms}, {"max", f.maxMs}};
}

// True while a race scene's black cover (its opening card at the start) is up.
bool raceCovered(Engine& engine) {
    PlayMenuManager* menu = componentOn<PlayMenuManager>(engine, contract::kCanvas);
    return menu && menu->blackScreen && menu->blackScreen->activeInHierarchy();
}

// The window's settings for this run.
WindowHostOptions windowOptions(Engine& engine, const Options& options) {
    WindowHostOptions w;
    w.vsync = options.vsync;
    w.fixedTimeStep = options.fixedStep;
    w.fullscreen = options.fullscreen || (!options.windowed && storedFullScreen(engine));
    w.width = options.width;
    w.height = options.height;
    w.screenshotPath = options.screenshot;
    w.screenshotFrame = options.frames;
    w.maxFrames = options.frames > 0 ? options.frames : 0;
    w.debugDraw = options.debugDraw;
    w.icon = drawGameIcon(64);
    w.recordFrameTimes = !options.report.empty();
    return w;
}

// What the frame being shown drew, noted by the interface pass.
struct DrawnFrame {
    std::string scene;
    bool covered = false;  // a race scene under its cover
};

// The way from the menu's START RACE to the race, timed as the frames are shown: the
// clock is a service the menu stamps, and the window tells it of each frame after the swap.
void timeRaceEntries(Engine& engine, WindowHostOptions& w, const DrawnFrame& drawn) {
    auto clock = std::make_shared<RaceEntryClock>();
    engine.setService<RaceEntryClock>(clock);
    w.stopWhen = [&drawn, clock, stop = w.stopWhen] {
        if (clock->shown(drawn.scene, drawn.covered))
            log::info("race: first frame " + std::to_string(int(clock->firstFrameMs())) +
                      " ms after START RACE, first without its cover " +
                      std::to_string(int(clock->uncoveredMs())) + " ms");
        return stop && stop();
    };
}

// The report of a windowed run that is not a race.
void writeWindowReport(Engine& engine, const Options& options, const WindowRunStats& stats) {
    nlohmann::ordered_json j;
    j["circuit"] = options.circuit;
    j["car"] = GameManager::GM ? GameManager::GM->carSelected : options.car;
    j["frames"] = stats.frames;
    addWindowFields(j, engine, stats);
    std::string text = j.dump(2) + "\n";
    if (options.report == "-") {
        std::fputs(text.c_str(), stdout);
        return;
    }
    std::ofstream out(options.report);
    out << text;
    if (!out)
        std::fprintf(stderr, "lapline: cannot write the report to %s\n", options.report.c_str());
}

// Baked fonts are kept in the user's cache folder; without a home there is none.
std::string fontCacheFolder() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/lapline/fonts";
    const char* home = std::getenv("HOME");
    return home && *home ? std::string(home) + "/.cache/lapline/fonts" : std::string();
}

// The window, the 3D renderer, the interface drawn over it and the input it takes.
int runWithWindow(Engine& engine, GameServices& services, const Options& options,
                  const FlowScript* flow) {
    UiSystem ui(engine);
    SdlEventRouter router(&ui, services.devices.get());
    auto hooks = std::make_shared<WindowHooks>();
    engine.setService<WindowHooks>(hooks);
    UiRenderer interfaceRenderer;
    interfaceRenderer.setFontCacheDir(fontCacheFolder());
    // The fonts bake (or are read back) while the window and its context open.
    std::future<bool> fonts =
        std::async(std::launch::async, [&] { return interfaceRenderer.preloadFonts(); });
    hooks->addEventListener([&](const SDL_Event& e) { router.handle(e); });
    // F11 changes the stored choice as the options panel's switch does.
    hooks->fullscreenSwitched = [](bool on) {
        if (GameManager::GM) GameManager::GM->keepFullScreen(on);
    };
    hooks->addGlLifecycle(
        [&] {
            if (fonts.valid()) fonts.wait();
            interfaceRenderer.init();
        },
        [&] { interfaceRenderer.shutdown(); });
    DrawnFrame drawn;
    hooks->addOverlayPass([&](int w, int h) {
        ui.setFramebufferSize(w, h);
        interfaceRenderer.draw(engine, w, h, hooks->presentScene);
        drawn.scene = engine.activeSceneName();
        drawn.covered = raceCovered(engine);
    });
    std::unique_ptr<RaceWatch> watch;
    RaceStart race;
    WindowRunStats stats;
    if (options.circuit != 0) {
        auto wallStart = std::chrono::steady_clock::now();
        race = startRace(engine, options);
        watch = std::make_unique<RaceWatch>(engine, options, race, services.dataDir, wallStart);
        if (!race.error.empty()) return watch->finish();
    } else if (!startScene(engine, options.scene)) {
        return engine.sceneFailure().empty() ? 2 : 1;
    }
    WindowHostOptions w = windowOptions(engine, options);
    std::unique_ptr<QualityForRun> quality;
    if (options.quality >= 0) {
        quality = std::make_unique<QualityForRun>(options.quality);
        w.beforeDraw = [&quality, &engine] { quality->beforeDraw(engine); };
    }
    // A script of menu actions plays at the window's pace, one frame at a time.
    std::unique_ptr<FlowPlayer> player;
    if (flow) {
        player = std::make_unique<FlowPlayer>(engine, ui, *services.devices, *flow,
                                              services.dataDir, options.seed);
        bool more = player->next();
        w.stopWhen = [&player, more]() mutable {
            more = more && player->next();
            return !more;
        };
    }
    if (watch) {
        w.stopWhen = [&] { return watch->done(); };
        // A window's race report also tells how the window ran.
        watch->addToReport = [&](nlohmann::ordered_json& j) { addWindowFields(j, engine, stats); };
    }
    w.sceneCovered = [&engine] { return raceCovered(engine); };
    timeRaceEntries(engine, w, drawn);
    int status = options.frames == 0 ? 0 : runWindowed(engine, w, &stats);
    if (!engine.sceneFailure().empty()) return status;
    if (watch) {
        // The window closed, or the game quit, before the race was over.
        std::string note =
            !watch->done() && status == 0 ? "the window was closed before the race ended" : "";
        int raceStatus = watch->finish(note);
        status = status ? status : raceStatus;
    } else if (!options.report.empty()) {
        writeWindowReport(engine, options, stats);
    }
    if (player && !player->result().ok && status == 0) {
        std::fprintf(stderr, "lapline: flow %s: %s\n", options.flow.c_str(),
                     player->result().failure.c_str());
        status = 3;
    }
    return status;
}

}  // namespace

namespace {

// A file the run will write: refused before the run starts when it cannot be written, so
// a long race never ends with its output lost.
std::string unwritable(const std::string& path, const char* option) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::is_directory(path, ec))
        return std::string(option) + " " + inQuotes(path) + ": is a folder";
    bool existed = fs::exists(path, ec);
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (!f)
        return std::string(option) + " " + inQuotes(path) + ": cannot be written (" +
               std::strerror(errno) + ")";
    std::fclose(f);
    if (!existed) fs::remove(path, ec);
    return "";
}

// What must hold before anything starts: files to read exist, files to write can be
// written. Returns the problem (a usage error), or empty.
std::string checkRunFiles(const Options& o) {
    if (!o.config.empty())
        if (std::string why = unreadableConfig(o.config); !why.empty()) return "--config: " + why;
    if (!o.report.empty() && o.report != "-")
        if (std::string why = unwritable(o.report, "--report"); !why.empty()) return why;
    if (!o.screenshot.empty())
        if (std::string why = unwritable(o.screenshot, "--screenshot"); !why.empty()) return why;
    if (!o.audioWave.empty())
        if (std::string why = unwritable(o.audioWave, "--audio-wave"); !why.empty()) return why;
    if (!o.recordInput.empty())
        if (std::string why = unwritable(o.recordInput, "--record-input"); !why.empty()) return why;
    return "";
}

// A window (or the hidden one pictures are drawn in) needs a display, unless a video
// driver is chosen explicitly (the offscreen driver, say).
bool displayAvailable() {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER");
}

int fail(const std::string& message, int status) {
    std::fprintf(stderr, "lapline: %s\n", message.c_str());
    return status;
}

// The picture of frame N of a headless run, drawn as the window would draw it.
struct HeadlessShot {
    std::unique_ptr<FlowCamera> camera;
    std::string error;
    bool written = false;
};

int runHeadless(Engine& engine, GameServices& services, const Options& options,
                const FlowScript* flow) {
    HeadlessHost host(engine);
    // Nothing is shown headless: what only shapes the picture is left undone, unless a
    // picture of the run is asked for.
    engine.setDrawn(!options.screenshot.empty());
    HeadlessShot shot;
    if (!options.screenshot.empty()) {
        shot.camera = std::make_unique<FlowCamera>();
        host.onDraw = [&] {
            if (host.frames() != options.frames || shot.written || !shot.error.empty()) return;
            shot.written =
                shot.camera->shoot(engine, options.screenshot, shot.error, options.debugDraw);
        };
    }
    int status = 0;
    if (options.circuit != 0) {
        status = runRace(engine, host, options, services.dataDir);
    } else if (flow) {
        if (!startScene(engine, options.scene)) return engine.sceneFailure().empty() ? 2 : 1;
        bool pictures = false;
        for (const FlowStep& step : flow->steps) pictures |= step.verb == "shot";
        std::unique_ptr<FlowCamera> camera;
        if (pictures) camera = std::make_unique<FlowCamera>();
        engine.setDrawn(pictures || !options.screenshot.empty());
        FlowResult result = runFlow(engine, host, *services.devices, *flow, services.dataDir,
                                    options.seed, camera.get());
        if (!result.ok && engine.sceneFailure().empty()) {
            std::fprintf(stderr, "lapline: flow %s: %s\n", options.flow.c_str(),
                         result.failure.c_str());
            status = 3;
        }
    } else {
        if (!startScene(engine, options.scene)) return engine.sceneFailure().empty() ? 2 : 1;
        if (options.frames >= 0)
            host.runFrames(options.frames);
        else
            host.runUntil([] { return false; }, INT64_MAX);
    }
    if (!options.screenshot.empty() && !shot.written && engine.sceneFailure().empty()) {
        std::fprintf(stderr, "lapline: --screenshot: %s\n",
                     shot.error.empty()
                         ? ("the run ended before frame " + std::to_string(options.frames)).c_str()
                         : shot.error.c_str());
        status = status ? status : 1;
    }
    return status;
}

int runChecked(const Options& options) {
    if (std::string why = checkRunFiles(options); !why.empty()) return fail(why, 2);
    FlowScript flow;
    if (!options.flow.empty()) {
        std::string error;
        if (!FlowScript::load(options.flow, flow, error)) return fail("--flow: " + error, 2);
    }
    if (!options.inputScript.empty()) {
        InputScript script;
        std::string error;
        if (!InputScript::load(options.inputScript, script, error))
            return fail("--input-script: " + error, 2);
    }
    if ((!options.headless || !options.screenshot.empty()) && !displayAvailable())
        return fail(std::string("no display to open ") +
                        (options.headless ? "the picture's hidden window" : "a window") +
                        " on (DISPLAY and WAYLAND_DISPLAY are not set); run with --headless, or "
                        "under xvfb-run",
                    1);
    // Every data file is read before anything starts: a missing or bad one ends the run
    // here with its name, not halfway into a scene.
    log::debug("game data: " + assetDir());
    readGameData();

    Engine engine;
    GameServices services = installGameServices(engine, options);
    if (!services.error.empty()) return fail(services.error, services.errorStatus);
    int status =
        options.headless
            ? runHeadless(engine, services, options, options.flow.empty() ? nullptr : &flow)
            : runWithWindow(engine, services, options, options.flow.empty() ? nullptr : &flow);
    if (!engine.sceneFailure().empty()) return fail(engine.sceneFailure(), 1);
    // An orderly end: whatever the game wrote is persisted.
    services.store->save();
    if (services.capture && !services.capture->finish()) status = status ? status : 1;
    // The recording is kept however the run ended.
    std::string error;
    if (services.recorder && !services.recorder->finish(error))
        status = status ? status : fail(error, 1);
#if !defined(__SANITIZE_ADDRESS__)
    // The process ends with this run: a headless run's objects need no taking apart. The
    // sanitizer build takes them apart, so its leak check still covers that.
    if (options.headless) engine.leaveObjectsAtExit();
#endif
    return status;
}

}  // namespace

int runGame(const Options& options) {
    // Whatever is thrown while the run is driven ends it with one line: bad or missing
    // data and an environment the game cannot run in are status 1.
    try {
        return runChecked(options);
    } catch (const std::exception& e) {
        return fail(e.what(), 1);
    }
}

}  // namespace lap
