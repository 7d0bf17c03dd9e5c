#include "hud/ScrollTile.h"

#include "platform/core/Engine.h"
#include "platform/core/Require.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Ui.h"

namespace lap {

void ScrollTile::update() {
    RawImage& image = *require(getComponent<RawImage>(), "RawImage");
    float t = time().time();  // scaled: stands still while the game is paused
    image.uvRect = Vec4(t * scrollX, t * scrollY, 1, 1);
}

}  // namespace lap
