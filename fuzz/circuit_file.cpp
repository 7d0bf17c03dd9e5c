// A circuit file, as a modder might write it.
#include <cstdint>
#include <exception>
#include <string_view>

#include "scenes/circuit/CircuitData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        lap::CircuitData c = lap::parseCircuitData(
            std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
        (void)c;
    } catch (const std::exception&) {
        // Refused with a message: the loader's contract.
    }
    return 0;
}
