#pragma once
// Sets up the platform services for a run of the game and runs it with the chosen host.
#include <memory>
#include <string>

#include "app/Options.h"
#include "platform/core/Engine.h"

namespace lap {

class SettingsStore;

class AudioCapture;
class HttpClient;
class DesktopAds;
class DesktopAdsOverlay;
class DeviceInputFeeder;
class InputRecorder;

// Keeps headless frames from outrunning the network: game time stands still while a
// request is out, so its answer arrives in the frame after it was asked for.
class NetPacer : public EngineSystem {
public:
    NetPacer(Engine& engine, HttpClient& http) : engine_(engine), http_(http) {
        engine_.addSystem(this);
    }
    ~NetPacer() override { engine_.removeSystem(this); }
    void endFrame(Engine& engine) override;

private:
    Engine& engine_;
    HttpClient& http_;
};

struct GameServices {
    std::shared_ptr<SettingsStore> store;
    std::shared_ptr<DeviceInputFeeder> devices;
    std::shared_ptr<InputRecorder> recorder;  // --record-input
    std::shared_ptr<AudioCapture> capture;    // headless sound recording
    std::shared_ptr<DesktopAds> ads;
    std::shared_ptr<DesktopAdsOverlay> adsOverlay;
    std::shared_ptr<NetPacer> netPacer;
    std::string dataDir;
    std::string error;  // set when the run cannot start (a bad input script, say)
    int errorStatus = 2;
};

// Installs the store, input, ads and the build list into `engine`.
GameServices installGameServices(Engine& engine, const Options& options);
// Runs the game as the options say; returns the process exit status.
int runGame(const Options& options);

}  // namespace lap
