#pragma once
// Sets up the platform services for a run of the game and runs it with the chosen host.
#include <memory>
#include <string>

#include "app/Options.h"

namespace lap {

class Engine;
class SettingsStore;

class AudioCapture;
class DeviceInputFeeder;

struct GameServices {
    std::shared_ptr<SettingsStore> store;
    std::shared_ptr<DeviceInputFeeder> devices;
    std::shared_ptr<AudioCapture> capture;  // headless sound recording
    std::string dataDir;
    std::string error;  // set when the run cannot start (a bad input script, say)
};

// Installs the store, input, ads and the build list into `engine`.
GameServices installGameServices(Engine& engine, const Options& options);
// Runs the game as the options say; returns the process exit status.
int runGame(const Options& options);

}  // namespace lap
