#pragma once
// Which keyboard keys do what: the driving axes (throttle, brake, left, right) and the
// race keys (rescue, pause, camera). Each action has one or more keys; the settings file
// may rebind them by SDL's key names ("key-throttle = I, Up"). An engine service, so the
// controls panel shows the keys in force. Keys are SDL scancodes, held as ints.
#include <string>
#include <vector>

namespace lap {

struct KeyBindings {
    enum Action { Throttle, Brake, Left, Right, Rescue, Pause, Camera, kCount };
    KeyBindings();
    std::vector<int> keys[kCount];

    // The settings file's name of an action ("throttle" for key-throttle); kCount if none.
    static Action actionNamed(const std::string& name);
    // Binds `action` to a comma-separated list of key names. On an unknown name returns
    // false with `error` naming it and keeps the action's keys as they were.
    bool bind(Action action, const std::string& names, std::string& error);
    bool has(Action action, int key) const;
    // The keys of an action as a player reads them: "UP / W".
    std::string legend(Action action) const;
};

}  // namespace lap
