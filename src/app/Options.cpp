#include "app/Options.h"

#include <charconv>

namespace lap {

namespace {
bool toInt(const std::string& s, int64_t& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}
}  // namespace

std::string usageText() {
    return "Usage: lapline [options]\n"
           "With no options the game opens its window on the start scene.\n"
           "\n"
           "  --help               show this help and exit\n"
           "  --headless           run without window or sound, at a fixed 60 frames per second\n"
           "  --frames N           stop after N frames\n"
           "  --scene NAME|INDEX   start in this scene instead of the start scene\n"
           "  --data-dir DIR       keep records and settings in DIR (default: $XDG_DATA_HOME/lapline)\n"
           "  --seed N             seed of the game's randomness (default 1)\n"
           "  --log-level LEVEL    debug, info, warning, error or off (default info)\n"
           "  --log-file FILE      also append the diagnostic log to FILE\n";
}

ParseResult parseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                r.error = "option " + a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--frames") {
            if (!value(v)) return r;
            if (!toInt(v, o.frames) || o.frames < 0) {
                r.error = "--frames needs a whole number of frames, not '" + v + "'";
                return r;
            }
        } else if (a == "--scene") {
            if (!value(o.scene)) return r;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return r;
        } else if (a == "--seed") {
            if (!value(v)) return r;
            int64_t s;
            if (!toInt(v, s) || s < 0) {
                r.error = "--seed needs a whole number, not '" + v + "'";
                return r;
            }
            o.seed = uint64_t(s);
        } else if (a == "--log-level") {
            if (!value(o.logLevel)) return r;
            if (o.logLevel != "debug" && o.logLevel != "info" && o.logLevel != "warning" &&
                o.logLevel != "error" && o.logLevel != "off") {
                r.error = "--log-level must be debug, info, warning, error or off, not '" + o.logLevel + "'";
                return r;
            }
        } else if (a == "--log-file") {
            if (!value(o.logFile)) return r;
        } else {
            r.error = "unknown option '" + a + "' (see --help)";
            return r;
        }
    }
    return r;
}

}  // namespace lap
