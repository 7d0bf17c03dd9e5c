/*
 * Turns the text of an input script into a list of events sorted by time. load reads a file and
 * passes its whole text to parse, which cuts it into lines and words, reads times and axis values
 * with number and checks key names with isKeyName. Events gather in a local script that is moved
 * to the caller only once the last line has been read, and errors carry the line and, from load,
 * the path.
 */
#include "platform/input/InputScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/core/Printable.h"

namespace lap {

namespace {

// True only when the whole of s is one finite number: "1.5x" stops before the end, an empty string
// has no digits, and from_chars itself accepts "inf" and "nan", hence the last check.
bool number(std::string_view s, double& out) {
    // from_chars for double is in libstdc++ 11+.
    auto res = std::from_chars(s.data(), s.data() + s.size(), out);
    return res.ec == std::errc() && res.ptr == s.data() + s.size() && std::isfinite(out);
}

// An empty piece counts as a piece: "Left," gives "Left" and "", and an empty string gives one
// empty piece. The pieces are views into s and must not outlive it.
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= s.size()) {
        size_t end = s.find(sep, start);
        if (end == std::string_view::npos) end = s.size();
        parts.push_back(s.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

}  // namespace

bool InputScript::isKeyName(std::string_view n) {
    static const char* names[] = {"Left", "Right", "Up", "Down", "W", "A", "S", "D", "Escape"};
    return std::find(std::begin(names), std::end(names), n) != std::end(names);
}

bool InputScript::load(const std::string& path, InputScript& out, std::string& error) {
    std::error_code ec;
    // Opening a folder as a stream can succeed on Linux and then read nothing, which would pass
    // for an empty script.
    if (std::filesystem::is_directory(path, ec)) {
        error = path + ": is a folder, not a script";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!parse(text, out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool InputScript::parse(std::string_view text, InputScript& out, std::string& error) {
    InputScript script;
    int lineNo = 0;
    for (std::string_view line : split(text, '\n')) {
        // Counted before blank and comment lines are skipped, so the number is the line's place in
        // the file.
        ++lineNo;
        if (size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        std::istringstream words{std::string(line)};
        std::string word;
        std::vector<std::string> tokens;
        while (words >> word) tokens.push_back(word);
        if (tokens.empty()) continue;
        auto bad = [&](const std::string& why) {
            error = "line " + std::to_string(lineNo) + ": " + why;
            return false;
        };
        double t = 0;
        if (tokens[0].rfind("t=", 0) != 0 || !number(std::string_view(tokens[0]).substr(2), t) ||
            t < 0)
            return bad("expected t=<seconds> first, got " + inQuotes(tokens[0]));
        if (tokens.size() == 1)
            return bad("nothing happens at t=" + printable(tokens[0].substr(2)));
        for (size_t i = 1; i < tokens.size(); ++i) {
            std::string_view tok = tokens[i];
            InputScriptEvent ev;
            ev.time = t;
            ev.line = lineNo;
            if (tok == "back" || tok == "rescue" || tok == "pause") {
                ev.kind = tok == "back"     ? InputScriptEvent::Back
                          : tok == "rescue" ? InputScriptEvent::Rescue
                                            : InputScriptEvent::Pause;
                script.events.push_back(ev);
                continue;
            }
            size_t eq = tok.find('=');
            if (eq == std::string_view::npos || eq == 0) return bad("cannot read " + inQuotes(tok));
            std::string_view key = tok.substr(0, eq), val = tok.substr(eq + 1);
            if (key == "press" || key == "release") {
                // press=Left,Up gives two events with the same time and line; press= with nothing
                // after it fails on the empty key name.
                for (std::string_view k : split(val, ',')) {
                    if (!isKeyName(k)) return bad("unknown key " + inQuotes(k));
                    ev.kind = key == "press" ? InputScriptEvent::KeyDown : InputScriptEvent::KeyUp;
                    ev.name = std::string(k);
                    script.events.push_back(ev);
                }
                continue;
            }
            double v = 0;
            if (!number(val, v) || v < -1 || v > 1)
                return bad("axis value must be -1..1 in " + inQuotes(tok));
            ev.value = float(v);
            // The kind stays DeviceAxis unless this prefix of 8 characters is there:
            // virtual.Horizontal=-1 becomes a VirtualAxis event named Horizontal, while virtual.=1
            // leaves no name and is refused below.
            if (key.rfind("virtual.", 0) == 0) {
                ev.kind = InputScriptEvent::VirtualAxis;
                key.remove_prefix(8);
            }
            if (key.empty()) return bad("an axis needs a name");
            ev.name = std::string(key);
            script.events.push_back(ev);
        }
    }
    // A plain sort could swap a press and a release written for the same time.
    std::stable_sort(
        script.events.begin(), script.events.end(),
        [](const InputScriptEvent& a, const InputScriptEvent& b) { return a.time < b.time; });
    out = std::move(script);
    return true;
}

}  // namespace lap
