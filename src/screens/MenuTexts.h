#pragma once
// What the menus write into their option texts, and the menu music, shared by the main
// menu, its options panel and the start scene.
#include <string>
#include <string_view>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/ui/Ui.h"
#include "state/GameManager.h"

namespace lap::menu {

inline constexpr std::string_view kSoundOn = "ON";
inline constexpr std::string_view kSoundOff = "OFF";

// The quality switch's labels by level; the odd "HIGHT" is the game's own text.
inline constexpr std::string_view kQualityLabels[3] = {"MEDIUM", "HIGHT", "ULTRA"};

// The label of a quality level, or nothing for a level outside 0..2 (the text then stays).
inline const std::string_view* qualityLabel(int level) {
    return level >= 0 && level < 3 ? &kQualityLabels[level] : nullptr;
}

// The options panel's setting texts: volumes as numbers, the steering keys' rate and the
// dead zone in percent, full screen as ON / OFF.
inline std::string volumeLabel(int percent) {
    return std::to_string(percent);
}
inline std::string percentLabel(int percent) {
    return std::to_string(percent) + "%";
}
inline std::string_view onOffLabel(bool on) {
    return on ? kSoundOn : kSoundOff;
}

// The menus play their music at this volume while sound is on.
inline constexpr float kMenuMusicVolume = 0.35f;
inline float menuMusicVolume(bool soundOff) {
    return soundOff ? 0.0f : kMenuMusicVolume;
}

// On entering a menu: the music at the menu level, and the menu music started from its
// beginning only when another clip was playing (coming back from a race); the menu music
// itself goes on without a restart.
inline void resumeMenuMusic(GameManager& gm) {
    gm.music->setVolume(menuMusicVolume(gm.soundOff));
    if (gm.music->clip != gm.mainMusic) {
        gm.music->clip = gm.mainMusic;
        gm.music->play();
    }
}

// The text element on the active object called `name`; a missing one stops the call.
inline Text& namedText(const Engine& engine, std::string_view name) {
    const std::string what(name);
    SceneObject* holder = require(engine.find(name), what.c_str());
    return *require(holder->getComponent<Text>(), what.c_str());
}

}  // namespace lap::menu
