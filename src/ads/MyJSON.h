#pragma once
// The remote promotion document: whether ads run, the promotional image and the store
// link. One JSON object whose keys are exactly the field names; other keys are ignored.
#include <string>

namespace lap {

struct MyJSON {
    std::string image;        // address of the promotional image
    std::string google_play;  // address the store-link control opens
    int showAds = 0;          // 1: ads and promotion on
};

// Parses `text` into `out`. A missing key keeps the field's default. Text that is not a
// JSON object, or a field of the wrong type, makes the document invalid: false, `error`
// says why and `out` is left as it was.
bool parseMyJSON(const std::string& text, MyJSON& out, std::string& error);

}  // namespace lap
