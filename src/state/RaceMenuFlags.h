#pragma once
// What the in-race menu tells the cars, so the cars need not know the menu: the race is
// paused, or the menu asks the engines to fall silent (while leaving, on the result panel).
// The in-race menu on "CANVAS" carries these flags; the cars find them there.
namespace lap {

struct RaceMenuFlags {
    virtual ~RaceMenuFlags() = default;
    bool paused = false;
    bool carSoundOff = false;
};

// A car's engine is silent while the race is paused, the game's sound is off, or the menu
// asks for car silence.
inline bool engineSilent(const RaceMenuFlags& menu, bool gameSoundOff) {
    return menu.paused || gameSoundOff || menu.carSoundOff;
}

}  // namespace lap
