#include "screens/UpdateOptions.h"

#include "screens/MenuTexts.h"
#include "state/GameManager.h"
#include "state/SceneContract.h"

namespace lap {

void UpdateOptions::refresh() {
    const GameManager& gm = *GameManager::GM;
    // Only "OFF" is written here: with sound on the text keeps what the scene or the
    // sound switch put there.
    if (gm.soundOff) menu::namedText(engine(), contract::kSoundText).text = std::string(menu::kSoundOff);
    Text& quality = menu::namedText(engine(), contract::kQualityText);
    if (const std::string_view* label = menu::qualityLabel(gm.qualityLevel)) quality.text = std::string(*label);
}

void UpdateOptions::onEnable() { refresh(); }
void UpdateOptions::update() { refresh(); }

}  // namespace lap
