#pragma once
// Keeps the options panel's texts ("SoundText", "QualityText" and the settings' texts) in
// step with the settings.
#include "platform/core/SceneObject.h"

namespace lap {

class Engine;
class GameManager;

// Writes the volumes', full screen's, steering keys' and dead zone's texts where the
// active scene has them.
void refreshSettingTexts(Engine& engine, const GameManager& gm);

class UpdateOptions : public Cloneable<UpdateOptions> {
public:
    void onEnable() override;
    void update() override;

private:
    void refresh();
};

}  // namespace lap
