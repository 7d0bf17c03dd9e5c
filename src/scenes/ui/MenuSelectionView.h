#pragma once
// Shows the main menu's current choices every frame: the chosen car's name, its three
// ratings as bars and which of the three it is; the chosen circuit's name and its laps
// and cars; and the arrows dimmed at the ends of each range (they still take presses,
// which then change nothing, so keyboard focus stays where it is).
#include <string>

#include "platform/core/SceneObject.h"
#include "platform/ui/Ui.h"

namespace lap {

struct CarCard {
    std::string name;
    float speed = 0.5f, acceleration = 0.5f, handling = 0.5f;  // 0..1, drawn as bars
};

class MenuSelectionView : public Cloneable<MenuSelectionView> {
public:
    CarCard cars[3];
    std::string circuitNames[2];
    std::string circuitInfos[2];  // "3 LAPS · 3 CARS"

    Ref<Text> carName;
    Ref<RectTransform> statFill[3];  // filled to the rating by their right anchor
    Ref<Image> carDots[3];
    Ref<Text> circuitName;
    Ref<Text> circuitInfo;
    Ref<Image> carPrev, carNext, circuitPrev, circuitNext;

    void onEnable() override { refresh(); }
    void update() override { refresh(); }
    void visitRefs(RefRemap& remap) override;
    void refresh();
};

}  // namespace lap
