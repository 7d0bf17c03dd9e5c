/*
 * Turns the command line into an Options value or one line of error text. parseOptions() walks the
 * words from left to right, and readOption() looks each one up in three tables: flags, options
 * that keep their text, and options with a checked value. The first error ends the walk. Rules
 * between options are tested after the last word, so the order on the command line does not matter
 * to them. Nothing is printed here; the caller gets the error or help text as a string.
 */
#include "app/Options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/core/Printable.h"
#include "state/SceneContract.h"

namespace lap {

namespace {
// Accepts the text only if the whole of it is a number that fits Int: "", "12x", "+5" and " 5" all
// fail, as does an overflow. For an unsigned Int a minus sign fails too. After a failure `out` may
// still have changed, since "12x" stores 12 before the leftover x is noticed.
template <class Int>
bool toInt(const std::string& s, Int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

constexpr int64_t kMaxFrames = 1'000'000'000;  // over six months of frames

struct NamedScene {
    std::string_view name;
    int index;
};
constexpr NamedScene kScenes[] = {{contract::kStartScene, contract::kStartSceneIndex},
                                  {contract::kMainMenu, contract::kMainMenuIndex},
                                  {contract::kRace01, contract::kRace01Index},
                                  {contract::kRace02, contract::kRace02Index},
                                  {contract::kLoadingScene, contract::kLoadingSceneIndex}};

// Compares text, not numbers, so an index must be written plainly: "2" can match where "02" does
// not. Names are case-sensitive.
bool sceneNamed(const std::string& s) {
    for (const NamedScene& n : kScenes)
        if (s == n.name || s == std::to_string(n.index)) return true;
    return false;
}

// Built from kScenes, so the error message of --scene follows the table when a scene is added.
std::string sceneNames() {
    std::string list;
    for (const NamedScene& n : kScenes)
        list +=
            (list.empty() ? "" : ", ") + std::string(n.name) + " (" + std::to_string(n.index) + ")";
    return list;
}
}  // namespace

// Written by hand, apart from the option tables: a new option, or a changed limit such as
// kMaxFrames or the window sizes, has to be edited here as well.
std::string usageText() {
    return "Usage: lapline [options]\n"
           "Lapline, a circuit-racing game: three cars, two circuits, three laps against computer\n"
           "drivers, with the best times and places of each circuit kept across runs.\n"
           "With no options the game opens its window on the start scene. Every option means the\n"
           "same in a window and headless.\n"
           "\n"
           "  --help               show this help and exit\n"
           "  --headless           run without window or sound, at a fixed 60 frames per second\n"
           "  --frames N           stop after N frames (0 to 1000000000); a race still writes its "
           "report\n"
           "  --screenshot FILE    write a PNG of frame N (with --frames N) and stop\n"
           "  --debug-draw         draw the debug view: opponents' paths, ground probes\n"
           "  --quality 0|1|2      graphics quality for this run (MEDIUM, HIGHT, ULTRA)\n"
           "  --size WxH           window size, 160x120 to 8192x8192 (default 1280x720)\n"
           "  --fullscreen         start in full screen (default: the options panel's choice;\n"
           "                       F11 toggles)\n"
           "  --windowed           start in a window whatever the options panel says\n"
           "  --no-vsync           do not wait for the display between frames\n"
           "  --no-ghost           no ghost of the best lap in this run (default: the stored "
           "GhostCar\n"
           "                       setting, on); the best lap is still recorded\n"
           "  --fixed-step         a window's frames advance the game by 1/60 s each, as headless\n"
           "  --scene NAME|INDEX   start in this scene instead of the start scene: Start (0),\n"
           "                       MainMenu (1), Race_01 (2), Race_02 (3), Loading (4)\n"
           "  --data-dir DIR       keep records and settings in DIR (default: "
           "$XDG_DATA_HOME/lapline);\n"
           "                       the settings are the options panel's (volumes, full screen,\n"
           "                       steering keys, speed steering, stick dead zone, ghost car,\n"
           "                       quality) and the car chosen\n"
           "  --seed N             seed of the game's randomness, 0 to 18446744073709551615 "
           "(default 1)\n"
           "  --circuit 2|3        start a race on the first (2) or second (3) circuit at once\n"
           "  --car 0|1|2          the car to race with (default: the car last chosen, 0 at "
           "first)\n"
           "  --autopilot          a line-following driver drives the player's car\n"
           "  --autopilot-skill S  its skill, 0 to 1 (default 0.8)\n"
           "  --until finish       end the run when the race result is shown (status 3 if it is "
           "not;\n"
           "                       a headless race always runs to its result unless --frames ends "
           "it)\n"
           "  --report FILE|-      write a JSON summary of the race to FILE or stdout\n"
           "                       (in a window it also tells the first frame's and the frames' "
           "times)\n"
           "  --input-script FILE  feed the device input from a script\n"
           "  --flow FILE          play a script of menu actions (press, wait, until ...); its\n"
           "                       pictures (shot) are taken headless only\n"
           "  --audio-wave FILE    record what the game plays to a WAV file (rendered, not played "
           "aloud)\n"
           "  --record-input FILE  write what the player did as an input script, to race again\n"
           "                       with --headless --input-script FILE\n"
           "  --promo-url URL      address of the promotion document (default: from the config "
           "file)\n"
           "  --config FILE        settings file (default: $XDG_CONFIG_HOME/lapline/config)\n"
           "  --log-level LEVEL    debug, info, warning, error or off (default info)\n"
           "  --log-file FILE      also append the diagnostic log to FILE\n"
           "\n"
           "Environment: LAPLINE_ASSETS=DIR reads the game's data from DIR.\n"
           "Exit status: 0 done, 1 bad data or environment (no display, a missing file),\n"
           "2 bad command line, 3 a race that could not finish.\n";
}

namespace {
// A flag: an option without a value.
struct Flag {
    std::string_view name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*set)(Options&);
};
const Flag kFlags[] = {
    {"--help", [](Options& o) { o.help = true; }},
    {"-h", [](Options& o) { o.help = true; }},
    {"--headless", [](Options& o) { o.headless = true; }},
    {"--autopilot", [](Options& o) { o.autopilot = true; }},
    {"--no-vsync", [](Options& o) { o.vsync = false; }},
    {"--no-ghost", [](Options& o) { o.ghost = false; }},
    {"--fixed-step", [](Options& o) { o.fixedStep = true; }},
    {"--fullscreen",
     [](Options& o) {
         // This flag and --windowed clear each other, so the later one on the command line wins
         // and both are never set together.
         o.fullscreen = true;
         o.windowed = false;
     }},
    {"--windowed",
     [](Options& o) {
         o.windowed = true;
         o.fullscreen = false;
     }},
    {"--debug-draw", [](Options& o) { o.debugDraw = true; }},
};

// An option whose value is kept as given (a file, a folder, an address).
struct TextOption {
    std::string_view name;
    // A pointer to member names the field to fill, so a new text option needs a table row and no
    // function of its own.
    std::string Options::*field;
};
const TextOption kTextOptions[] = {
    {"--data-dir", &Options::dataDir},
    {"--report", &Options::report},
    {"--promo-url", &Options::promoUrl},
    {"--config", &Options::config},
    {"--screenshot", &Options::screenshot},
    {"--audio-wave", &Options::audioWave},
    {"--flow", &Options::flow},
    {"--input-script", &Options::inputScript},
    {"--record-input", &Options::recordInput},
    {"--log-file", &Options::logFile},
};

// An option whose value is checked: take() stores it and returns the error line, or ""
// when the value is good.
struct CheckedOption {
    std::string_view name;
    // Some of these functions store the value before judging it, so the Options must not be relied
    // on once an error line has come back.
    std::string (*take)(Options&, const std::string& value);
};

std::string takeFrames(Options& o, const std::string& v) {
    // Parsed straight into o.frames; the tests after toInt() run only when the text was a number.
    // The limit in the message comes from kMaxFrames.
    if (!toInt(v, o.frames) || o.frames < 0 || o.frames > kMaxFrames)
        return "--frames must be a whole number from 0 to " + std::to_string(kMaxFrames) +
               ", not " + inQuotes(v);
    return {};
}

std::string takeScene(Options& o, const std::string& v) {
    o.scene = v;
    if (!sceneNamed(o.scene))
        return "--scene must be one of " + sceneNames() + ", not " + inQuotes(o.scene);
    return {};
}

std::string takeSeed(Options& o, const std::string& v) {
    // No range test is needed beyond toInt(), which refuses a number that does not fit the field's
    // type.
    if (!toInt(v, o.seed))
        return "--seed must be a whole number from 0 to 18446744073709551615, not " + inQuotes(v);
    return {};
}

std::string takeLogLevel(Options& o, const std::string& v) {
    o.logLevel = v;
    if (v != "debug" && v != "info" && v != "warning" && v != "error" && v != "off")
        return "--log-level must be debug, info, warning, error or off, not " + inQuotes(v);
    return {};
}

std::string takeCircuit(Options& o, const std::string& v) {
    // Left without a value: when toInt() fails, the || stops before n is read. Using a local also
    // keeps o.circuit as it was on bad input, and combinationError() reads 0 there as no race
    // chosen.
    int64_t n;
    if (!toInt(v, n) || (n != 2 && n != 3))
        return "--circuit must be 2 (first circuit) or 3 (second circuit), not " + inQuotes(v);
    o.circuit = int(n);
    return {};
}

std::string takeCar(Options& o, const std::string& v) {
    int64_t n;
    if (!toInt(v, n) || n < 0 || n > 2) return "--car must be 0, 1 or 2, not " + inQuotes(v);
    o.car = int(n);
    return {};
}

std::string takeAutopilotSkill(Options& o, const std::string& v) {
    char* end = nullptr;
    // The whole text must be used up: `end` still at the start means no number was found, and a
    // character left at `end` means something trails it, as in "0.5x". Unlike toInt(), strtod
    // skips leading spaces and takes exponents, so "8e-1" gives 0.8.
    double skill = std::strtod(v.c_str(), &end);
    // NaN passes every comparison, so finiteness is asked first.
    if (end == v.c_str() || *end || !std::isfinite(skill) || skill < 0 || skill > 1)
        return "--autopilot-skill must be a number from 0 to 1, not " + inQuotes(v);
    o.autopilotSkill = float(skill);
    return {};
}

std::string takeUntil(Options& o, const std::string& v) {
    o.until = v;
    if (v != "finish") return "--until only knows 'finish', not " + inQuotes(v);
    return {};
}

std::string takeSize(Options& o, const std::string& v) {
    int64_t w = 0, h = 0;
    // Splits at the first x: "1280x720" gives "1280" and "720". In "1280x720x2" the second part is
    // "720x2", which toInt() refuses, and "x720" fails on its empty width.
    size_t x = v.find('x');
    if (x == std::string::npos || !toInt(v.substr(0, x), w) || !toInt(v.substr(x + 1), h))
        return "--size needs WIDTHxHEIGHT, for example 1280x720, not " + inQuotes(v);
    if (w < 160 || h < 120 || w > 8192 || h > 8192)
        return "--size must be from 160x120 to 8192x8192 (width 160 to 8192, height 120 to "
               "8192), not " +
               inQuotes(v);
    // Both sides are stored only after both have passed, and the limits checked above make the
    // casts to int lossless.
    o.width = int(w);
    o.height = int(h);
    return {};
}

std::string takeQuality(Options& o, const std::string& v) {
    int64_t q;
    if (!toInt(v, q) || q < 0 || q > 2)
        return "--quality must be 0 (MEDIUM), 1 (HIGHT) or 2 (ULTRA), not " + inQuotes(v);
    o.quality = int(q);
    return {};
}

// Names match whole words, so a value has to be the next argument; "--frames=60" is found in no
// table.
const CheckedOption kCheckedOptions[] = {
    {"--frames", takeFrames},
    {"--scene", takeScene},
    {"--seed", takeSeed},
    {"--log-level", takeLogLevel},
    {"--circuit", takeCircuit},
    {"--car", takeCar},
    {"--autopilot-skill", takeAutopilotSkill},
    {"--until", takeUntil},
    {"--size", takeSize},
    {"--quality", takeQuality},
};

// A value follows: a word that is neither empty nor another option ("-" is a value).
bool valueFollows(const std::vector<std::string>& args, size_t i) {
    // A single dash does not stop a word from being a value, so "--frames -1" reaches takeFrames()
    // and gets the message about the range instead of "needs a value". A file whose name begins
    // with two dashes can be given as "./--name".
    return i + 1 < args.size() && !args[i + 1].empty() && args[i + 1].rfind("--", 0) != 0;
}

// Reads the option at args[i] (and its value, moving i past it); the error line, or "".
std::string readOption(const std::vector<std::string>& args, size_t& i, Options& o) {
    // Stays bound to the option's own word even after i has moved on to the value.
    const std::string& a = args[i];
    for (const Flag& f : kFlags) {
        if (a != f.name) continue;
        f.set(o);
        return {};
    }
    for (const TextOption& t : kTextOptions) {
        if (a != t.name) continue;
        if (!valueFollows(args, i)) return "option " + a + " needs a value";
        // The increment consumes the value, so the loop in parseOptions() does not read it as an
        // option. Giving the option again overwrites the earlier value.
        o.*t.field = args[++i];
        return {};
    }
    for (const CheckedOption& c : kCheckedOptions) {
        if (a != c.name) continue;
        if (!valueFollows(args, i)) return "option " + a + " needs a value";
        return c.take(o, args[++i]);
    }
    return "unknown option " + inQuotes(a) + " (see --help)";
}

// Options that are each valid but do not go together.
std::string combinationError(const Options& o) {
    // The tests run in this order and the first that fails is the one reported. A circuit of 0
    // means that --circuit was not given, as takeCircuit() lets through just 2 and 3.
    if (o.until == "finish" && o.circuit == 0)
        return "--until finish needs a race: give --circuit 2 or 3";
    if (!o.flow.empty() && o.circuit != 0)
        return "--flow starts at the start scene: leave out --circuit";
    // The picture is taken of frame N, so a count of 0, which --frames alone accepts, is refused
    // here.
    if (!o.screenshot.empty() && o.frames < 1) return "--screenshot needs --frames N (N >= 1)";
    if (o.autopilot && o.circuit == 0) return "--autopilot needs a race: give --circuit 2 or 3";
    return {};
}
}  // namespace

// The words must come without the program's name, which would be reported as an unknown option.
// For {"--frames", "60", "--headless"}, readOption() moves i from 0 to 1 and the loop's own step
// goes on to 2. --help just sets its flag, so a mistake after it is still reported. On an error
// the options hold whatever had been read up to then.
ParseResult parseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    for (size_t i = 0; i < args.size(); ++i) {
        r.error = readOption(args, i, r.options);
        if (!r.error.empty()) return r;
    }
    r.error = combinationError(r.options);
    return r;
}

}  // namespace lap
