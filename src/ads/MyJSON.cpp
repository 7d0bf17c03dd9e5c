/*
 * Fills a local MyJSON first and moves it to the caller only after all three reads succeed, so a
 * half-read document never gets out.
 */
#include "ads/MyJSON.h"

#include "platform/net/Json.h"

namespace lap {

bool parseMyJSON(const std::string& text, MyJSON& out, std::string& error) {
    nlohmann::json doc;
    if (!json::parseObject(text, doc, error)) return false;
    MyJSON parsed;
    if (!json::read(doc, "image", parsed.image, error) ||
        !json::read(doc, "google_play", parsed.google_play, error) ||
        !json::read(doc, "showAds", parsed.showAds, error))
        return false;
    out = std::move(parsed);
    return true;
}

}  // namespace lap
