#pragma once
// The command line of `lapline`.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lap {

struct Options {
    bool help = false;
    bool headless = false;
    int64_t frames = -1;        // -1: run until the game quits
    std::string dataDir;        // empty: the user's data folder
    std::string scene;          // a scene name or build index to start in
    std::string logLevel = "info";
    std::string logFile;
    uint64_t seed = 1;
};

struct ParseResult {
    Options options;
    std::string error;  // one line; empty when the command line is valid
};

ParseResult parseOptions(const std::vector<std::string>& args);
std::string usageText();

}  // namespace lap
