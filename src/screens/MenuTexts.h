#pragma once
// What the menus write into their option texts, and the menu music level, shared by the
// main menu, its options panel and the start scene.
#include <string>
#include <string_view>

#include "platform/core/Engine.h"
#include "platform/ui/Ui.h"

namespace lap::menu {

inline constexpr std::string_view kSoundOn = "ON";
inline constexpr std::string_view kSoundOff = "OFF";

// The quality switch's labels by level; the odd "HIGHT" is the game's own text.
inline constexpr std::string_view kQualityLabels[3] = {"MEDIUM", "HIGHT", "ULTRA"};

// The label of a quality level, or nothing for a level outside 0..2 (the text then stays).
inline const std::string_view* qualityLabel(int level) {
    return level >= 0 && level < 3 ? &kQualityLabels[level] : nullptr;
}

// The menus play their music at this volume while sound is on.
inline constexpr float kMenuMusicVolume = 0.35f;
inline float menuMusicVolume(bool soundOff) { return soundOff ? 0.0f : kMenuMusicVolume; }

// The text element on the active object called `name`; a missing one stops the call.
inline Text& namedText(const Engine& engine, std::string_view name) {
    const std::string what(name);
    SceneObject* holder = require(engine.find(name), what.c_str());
    return *require(holder->getComponent<Text>(), what.c_str());
}

}  // namespace lap::menu
