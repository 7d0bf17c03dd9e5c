/*
 * Copies the settings held by GameManager into the options panel's texts, once when the component
 * is enabled and again on every update. Both hooks run the same pass, which reads the fields and
 * changes none, so a setting altered elsewhere shows at the next update.
 */
#include "screens/UpdateOptions.h"

#include "screens/MenuTexts.h"
#include "state/GameManager.h"
#include "state/SceneContract.h"

namespace lap {

void refreshSettingTexts(Engine& engine, const GameManager& gm) {
    // A missing object, or one without a Text, is skipped, so a scene may carry just some of these
    // texts.
    auto put = [&](std::string_view name, const std::string& text) {
        if (SceneObject* o = engine.find(name))
            if (Text* t = o->getComponent<Text>()) t->text = text;
    };
    put(contract::kMusicVolumeText, menu::volumeLabel(gm.musicVolume));
    put(contract::kEffectsVolumeText, menu::volumeLabel(gm.effectsVolume));
    put(contract::kFullScreenText, std::string(menu::onOffLabel(gm.fullScreen != 0)));
    put(contract::kSteeringText, menu::percentLabel(gm.steeringSensitivity));
    put(contract::kDeadZoneText, menu::percentLabel(gm.stickDeadZone));
    put(contract::kSpeedSteeringText, std::string(menu::onOffLabel(gm.speedSteering != 0)));
    put(contract::kGhostCarText, std::string(menu::onOffLabel(gm.ghostCar != 0)));
}

void UpdateOptions::refresh() {
    const GameManager& gm = *GameManager::GM;
    // Only "OFF" is written here: with sound on the text keeps what the scene or the
    // sound switch put there.
    if (gm.soundOff)
        menu::namedText(engine(), contract::kSoundText).text = std::string(menu::kSoundOff);
    Text& quality = menu::namedText(engine(), contract::kQualityText);
    // A level without a label leaves the text as it was.
    if (const std::string_view* label = menu::qualityLabel(gm.qualityLevel))
        quality.text = std::string(*label);
    refreshSettingTexts(engine(), gm);
}

void UpdateOptions::onEnable() {
    refresh();
}
void UpdateOptions::update() {
    refresh();
}

}  // namespace lap
