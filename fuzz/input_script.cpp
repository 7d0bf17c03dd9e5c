// An input script for headless runs.
#include <cstdint>
#include <string_view>

#include "platform/input/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lap::InputScript script;
    std::string error;
    if (lap::InputScript::parse(std::string_view(reinterpret_cast<const char*>(data), size), script,
                                error)) {
        // Starting at 1 gives each event a predecessor, and lists of zero or one event skip the
        // loop. Equal times pass: 1.0, 1.0 is accepted, 1.0, 0.5 traps.
        for (size_t i = 1; i < script.events.size(); ++i)
            if (script.events[i].time < script.events[i - 1].time)
                __builtin_trap();  // kept in time order
    } else if (error.empty()) {
        __builtin_trap();
    }
    return 0;
}
