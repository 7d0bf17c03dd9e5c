// The car list (the player's cars and the opponents' share the format).
#include <cstdint>
#include <exception>

#include "FuzzFile.h"
#include "platform/core/Log.h"
#include "vehicle/CarSpec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (lap::log::setStderr(false), true);
    (void)quiet;
    const std::string path = lap::fuzz::scratch().write("cars.json", data, size);
    try {
        std::vector<lap::CarSpec> cars = lap::loadCarSpecs(path);
        (void)cars;
    } catch (const std::exception&) {
        // Refused with a message naming the file, line and field: the reader's contract.
    }
    return 0;
}
