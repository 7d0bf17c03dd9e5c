// The settings file in the user's configuration folder.
#include <cstdint>

#include "FuzzFile.h"
#include "app/Config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = lap::fuzz::scratch().write("config", data, size);
    std::string warnings;
    lap::Config c = lap::loadConfig(path, warnings);
    if (c.httpTimeoutMs < 100 || c.httpTimeoutMs > 60000)
        __builtin_trap();  // a bad value is never taken
    return 0;
}
