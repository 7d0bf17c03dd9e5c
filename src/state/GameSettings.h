#pragma once
// Settings of this run that scene assemblies read (an engine service).
#include <string>

namespace lap {

struct GameSettings {
    std::string promoUrl;  // remote promotion document; empty: none
    bool headless = false;
    std::string dataFolder;  // where the store and the ghost laps live; empty: no ghost
    bool ghost = true;       // false: no ghost drawn in this run (--no-ghost)
};

}  // namespace lap
