#pragma once
// Keeps the options panel's texts ("SoundText", "QualityText") in step with the settings.
#include "platform/core/SceneObject.h"

namespace lap {

class UpdateOptions : public Cloneable<UpdateOptions> {
public:
    void onEnable() override;
    void update() override;

private:
    void refresh();
};

}  // namespace lap
