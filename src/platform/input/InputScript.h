#pragma once
// A small text format that drives the player's input in headless runs, one timed line
// each, in unscaled seconds from the start of play:
//     # comment
//     t=0    Vertical=1                  device axis held at a value (a stick held there)
//     t=1.5  press=Left                  a key goes down (the keyboard ramp applies)
//     t=2.1  release=Left,Up
//     t=3    virtual.Horizontal=-1       the on-screen controls' axis set directly
//     t=4    back                        the back key, for one frame
//     t=5    rescue                      the rescue key (R), for one frame
//     t=6    pause                       the pause key (P), for one frame
// Keys: Left, Right, Up, Down, W, A, S, D, Escape. Lines may come in any order; lines with
// the same time apply in the order written.
#include <string>
#include <string_view>
#include <vector>

namespace lap {

struct InputScriptEvent {
    enum Kind { DeviceAxis, VirtualAxis, KeyDown, KeyUp, Back, Rescue, Pause } kind = DeviceAxis;
    double time = 0;
    std::string name;  // axis or key name
    float value = 0;
    int line = 0;
};

struct InputScript {
    std::vector<InputScriptEvent> events;  // sorted by time

    // Parses the text; on a malformed line returns false with `error` naming it and
    // leaves `out` untouched.
    static bool parse(std::string_view text, InputScript& out, std::string& error);
    // Reads and parses a script file (a command-line option of headless runs).
    static bool load(const std::string& path, InputScript& out, std::string& error);
    static bool isKeyName(std::string_view name);
};

}  // namespace lap
