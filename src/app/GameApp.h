#pragma once
// Sets up the platform services for a run of the game and runs it with the chosen host.
#include <memory>

#include "app/Options.h"

namespace lap {

class Engine;
class SettingsStore;

struct GameServices {
    std::shared_ptr<SettingsStore> store;
};

// Installs the store, input, ads and the build list into `engine`.
GameServices installGameServices(Engine& engine, const Options& options);
// Runs the game as the options say; returns the process exit status.
int runGame(const Options& options);

}  // namespace lap
