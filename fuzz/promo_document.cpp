// The remote promotion document, as it comes from the network.
#include <cstdint>
#include <string>

#include "ads/MyJSON.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lap::MyJSON doc;
    std::string error;
    if (lap::parseMyJSON(std::string(reinterpret_cast<const char*>(data), size), doc, error)) {
        // A parsed document is used as it stands: its fields must be readable.
        volatile size_t used = doc.image.size() + doc.google_play.size() + size_t(doc.showAds);
        (void)used;
    } else if (error.empty()) {
        __builtin_trap();  // a refusal always says why
    }
    return 0;
}
