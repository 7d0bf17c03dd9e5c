#pragma once
// Settings of this run that scene assemblies read (an engine service).
#include <string>

namespace lap {

struct GameSettings {
    std::string promoUrl;  // remote promotion document; empty: none
    bool headless = false;
};

}  // namespace lap
