/*
 * Finds the settings file and turns its lines into a Config that starts from the defaults. A line
 * loadConfig cannot use adds a warning and leaves the values as they stood, so a run can start
 * with a partly wrong file. loadConfig says nothing about a file it cannot open, so a path the
 * user named is put to unreadableConfig first.
 */
#include "app/Config.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Printable.h"

namespace lap {

// An empty variable counts as unset; with neither set, the path starts at the working directory.
std::string defaultConfigPath() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/lapline/config";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config/lapline/config";
}

namespace {
// Dropping '\r' lets files with Windows line ends read the same.
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}
}  // namespace

std::string unreadableConfig(const std::string& path) {
    std::error_code ec;
    // Asked first, because on Linux a stream can open a folder without an error.
    if (std::filesystem::is_directory(path, ec)) return path + ": is a folder, not a settings file";
    std::ifstream in(path);
    if (!in) return path + ": cannot be read (" + std::strerror(errno) + ")";
    return "";
}

Config loadConfig(const std::string& path, std::string& warnings) {
    Config c;
    std::ifstream in(path);
    if (!in) return c;
    std::string line;
    int number = 0;
    int warned = 0;
    auto warn = [&](const std::string& what) {
        // A file of garbage gives a few lines, not one per line of garbage.
        if (++warned <= 5) warnings += path + ":" + std::to_string(number) + ": " + what + "\n";
        // Tested for equality so that this line is added once: ten bad lines give five warnings
        // and this one.
        if (warned == 6)
            warnings += path + ": more lines cannot be used; the rest are not listed\n";
    };
    while (std::getline(in, line)) {
        ++number;
        std::string t = trim(line.substr(0, line.find('#')));
        if (t.empty()) continue;
        // Only the first '=' splits the line, so an address may hold more of them.
        size_t eq = t.find('=');
        if (eq == std::string::npos) {
            warn("expected 'key = value'");
            continue;
        }
        std::string key = trim(t.substr(0, eq)), value = trim(t.substr(eq + 1));
        if (key == "promo-url") {
            c.promoUrl = value;
        } else if (key == "http-timeout-ms") {
            char* end = nullptr;
            long ms = std::strtol(value.c_str(), &end, 10);
            // Refuses an empty value, trailing text such as "500ms", and numbers too long for a
            // long, which strtol turns into its extreme values.
            if (end == value.c_str() || *end || ms < 100 || ms > 60000)
                warn("http-timeout-ms must be a whole number of milliseconds from 100 to 60000");
            else
                c.httpTimeoutMs = ms;
        } else if (key == "ad-app-id") {
            c.adAppId = value;
        } else if (key == "ad-banner-id") {
            c.adBannerId = value;
        } else if (key == "ad-interstitial-id") {
            c.adInterstitialId = value;
        } else if (key.rfind("key-", 0) == 0 &&
                   KeyBindings::actionNamed(key.substr(4)) != KeyBindings::kCount) {
            // Cuts off "key-", so "key-brake" is looked up as "brake".
            KeyBindings::Action action = KeyBindings::actionNamed(key.substr(4));
            std::string why;
            if (!c.keys.bind(action, value, why))
                warn(key + ": " + why + "; the keys stay " + c.keys.legend(action));
        } else {
            warn(std::string("unknown setting ").append(inQuotes(key)));
        }
    }
    return c;
}

}  // namespace lap
