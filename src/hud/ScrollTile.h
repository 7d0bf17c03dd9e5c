#pragma once
// Slides the texture of the raw image on the same object for animated backgrounds. The
// offset is a function of game time alone (not accumulated), so a paused game holds it
// still and every scrolling image with the same speeds shows the same offset.
#include "platform/core/Component.h"

namespace lap {

class ScrollTile : public Cloneable<ScrollTile> {
public:
    float scrollX = 0.5f;  // texture widths per second of game time
    float scrollY = 0.5f;  // texture heights per second of game time

    void update() override;
};

}  // namespace lap
