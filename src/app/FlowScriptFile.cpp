// Reading a flow script: its own file, so that the reader builds without the game.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/FlowScript.h"
#include "platform/core/Printable.h"

namespace lap {

// Checks each line's verb and arguments in full, so that a typing error on the last line is found
// before the first step is played. On false, `out` holds just the steps before the bad line and is
// not for use.
bool FlowScript::parse(std::string_view text, FlowScript& out, std::string& error) {
    std::istringstream in{std::string(text)};
    std::string line;
    int number = 0;
    out.steps.clear();
    while (std::getline(in, line)) {
        ++number;
        // With no '#', find gives npos and the whole line stays. A '#' inside an expected text
        // also starts a comment.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        FlowStep s;
        s.line = number;
        // Blank and comment lines make no step but have been counted, so reported numbers match
        // the file.
        if (!(words >> s.verb)) continue;
        for (std::string w; words >> w;) s.args.push_back(w);
        // Reads argument i into `seconds`, or takes the fallback when it is absent; a negative
        // fallback marks the number as required.
        auto number_at = [&](size_t i, double fallback) -> bool {
            if (i >= s.args.size()) {
                s.seconds = fallback;
                return fallback >= 0;
            }
            char* end = nullptr;
            s.seconds = std::strtod(s.args[i].c_str(), &end);
            // The whole word must be a number: "2s" stops at the 's' and is refused, as are
            // negative values.
            return end != s.args[i].c_str() && *end == 0 && s.seconds >= 0;
        };
        bool ok = true;
        // The argument count is tested before number_at in each case. Left out, the limit of
        // "until finish" is 900 s, that of "until scene" and "until visible" 60 s, and the
        // autopilot gets 0.8.
        if (s.verb == "wait")
            ok = s.args.size() == 1 && number_at(0, -1);
        else if (s.verb == "press")
            ok = s.args.size() == 1;
        else if (s.verb == "back" || s.verb == "camera")
            ok = s.args.empty();
        else if (s.verb == "shot")
            ok = s.args.size() == 1 || (s.args.size() == 2 && s.args[1] == "debug");
        else if (s.verb == "quality")
            ok = s.args.size() == 1 && number_at(0, -1) && s.seconds <= 2;
        else if (s.verb == "autopilot")
            ok = s.args.size() <= 1 && number_at(0, 0.8);
        else if (s.verb == "until")
            ok = !s.args.empty() &&
                 ((s.args[0] == "finish" && s.args.size() <= 2 && number_at(1, 900)) ||
                  ((s.args[0] == "scene" || s.args[0] == "visible") && s.args.size() >= 2 &&
                   s.args.size() <= 3 && number_at(2, 60)));
        else if (s.verb == "expect")
            ok = s.args.size() >= 2 && (s.args[0] == "text" || s.args[0] == "record") &&
                 (s.args[0] == "text" || s.args.size() == 3);
        else {
            error = "line " + std::to_string(number) + ": unknown action " + inQuotes(s.verb);
            return false;
        }
        if (!ok) {
            error = "line " + std::to_string(number) + ": " + inQuotes(line) + " is not a valid '" +
                    s.verb + "' step";
            return false;
        }
        out.steps.push_back(std::move(s));
    }
    return true;
}

bool FlowScript::load(const std::string& path, FlowScript& out, std::string& error) {
    std::error_code ec;
    // Asked before opening, since on Linux a folder can open as a stream and would then read as an
    // empty script.
    if (std::filesystem::is_directory(path, ec)) {
        error = path + ": is a folder, not a script";
        return false;
    }
    std::ifstream f(path);
    if (!f) {
        error = "cannot read " + path;
        return false;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    if (!parse(ss.str(), out, error)) {
        error = path + ": " + error;
        return false;
    }
    if (out.steps.empty()) {
        // A script that does nothing would pass having checked nothing.
        error = path + ": has no steps";
        return false;
    }
    return true;
}

}  // namespace lap
