#pragma once
// The loading screen plays the race music when loading takes a while, so the menu music
// fades into it rather than into silence. A load quicker than the wait goes from the
// menu's fade-out straight to the race's own start of the music, with no short swell of
// the race piece that the race would stop again at once.
#include "platform/core/Component.h"

namespace lap {

class LoadingMusic : public Cloneable<LoadingMusic> {
public:
    float volume = 1;          // the race music's level in the race
    float waitSeconds = 0.5f;  // unscaled time on the loading screen before it starts
    void update() override;

private:
    float waited_ = 0;
    bool started_ = false;
};

}  // namespace lap
