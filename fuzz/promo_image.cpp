// The remote promotion image: every byte string must end as a picture within the limits
// or as a message.
#include <cstdint>
#include <string>

#include "platform/net/ImageDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Smaller caps than the game's keep each run quick; the code paths are the same.
    lap::ImageLimits limits;
    limits.maxSide = 1024;
    limits.maxPixels = 256 * 1024;
    limits.maxDecoderBytes = size_t(16) << 20;
    lap::Texture t;
    std::string error;
    const bool ok = lap::decodeImage(std::string_view(reinterpret_cast<const char*>(data), size), t,
                                     error, limits);
    if (ok) {
        if (t.width <= 0 || t.height <= 0 || t.width > limits.maxSide ||
            t.height > limits.maxSide || t.rgba.size() != size_t(t.width) * size_t(t.height) * 4)
            __builtin_trap();
    } else if (error.empty() || !t.rgba.empty()) {
        __builtin_trap();
    }
    return 0;
}
