#pragma once
// The loading screen plays the race music, so the menu music fades into it rather than
// into several seconds of silence.
#include "platform/core/Component.h"

namespace lap {

class LoadingMusic : public Cloneable<LoadingMusic> {
public:
    float volume = 1;  // the race music's level in the race
    void onStart() override;
};

}  // namespace lap
