/*
 * Holds the list of keys for each action: the constructor fills in the defaults, bind replaces one
 * action's list from text, and has and legend read the lists back. A name from the settings goes
 * through actionNamed first, whose kCount answer for an unknown name is refused by bind.
 */
#include "platform/input/KeyBindings.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

namespace lap {

namespace {
// Indexed by Action, so the order must follow the enum.
constexpr const char* kNames[KeyBindings::kCount] = {"throttle", "brake", "left",  "right",
                                                     "rescue",   "pause", "camera"};

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}
}  // namespace

KeyBindings::KeyBindings() {
    keys[Throttle] = {SDL_SCANCODE_UP, SDL_SCANCODE_W};
    keys[Brake] = {SDL_SCANCODE_DOWN, SDL_SCANCODE_S};
    keys[Left] = {SDL_SCANCODE_LEFT, SDL_SCANCODE_A};
    keys[Right] = {SDL_SCANCODE_RIGHT, SDL_SCANCODE_D};
    keys[Rescue] = {SDL_SCANCODE_R};
    keys[Pause] = {SDL_SCANCODE_P};
    keys[Camera] = {SDL_SCANCODE_C};
}

KeyBindings::Action KeyBindings::actionNamed(const std::string& name) {
    for (int i = 0; i < kCount; ++i)
        if (name == kNames[i]) return Action(i);
    return kCount;
}

bool KeyBindings::bind(Action action, const std::string& names, std::string& error) {
    if (action < 0 || action >= kCount) {
        error = "no such action";
        return false;
    }
    // Built aside and moved in at the end. For "I, Up" the pieces are "I" and " Up", trimmed to
    // "Up"; an empty piece, as after a closing comma, counts as an unknown key.
    std::vector<int> chosen;
    size_t start = 0;
    while (start <= names.size()) {
        size_t comma = names.find(',', start);
        if (comma == std::string::npos) comma = names.size();
        std::string name = trim(names.substr(start, comma - start));
        start = comma + 1;
        SDL_Scancode code =
            name.empty() ? SDL_SCANCODE_UNKNOWN : SDL_GetScancodeFromName(name.c_str());
        if (code == SDL_SCANCODE_UNKNOWN) {
            error = "unknown key name '" + name + "'";
            return false;
        }
        // A key named twice is kept once, at its first place, so the legend does not repeat it.
        if (std::find(chosen.begin(), chosen.end(), int(code)) == chosen.end())
            chosen.push_back(int(code));
    }
    keys[action] = std::move(chosen);
    return true;
}

bool KeyBindings::has(Action action, int key) const {
    const auto& k = keys[action];
    return std::find(k.begin(), k.end(), key) != k.end();
}

std::string KeyBindings::legend(Action action) const {
    std::string out;
    for (int code : keys[action]) {
        std::string name = SDL_GetScancodeName(SDL_Scancode(code));
        // toupper is undefined for most negative values, which a plain char outside ASCII can
        // have, hence the cast.
        for (char& ch : name) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        out += (out.empty() ? "" : " / ") + name;
    }
    return out;
}

}  // namespace lap
