#pragma once
// A race HUD made only of the interface layer's pieces, over a painted stand-in for the
// 3D view: what the renderer tests draw and what docs/ui-preview.png shows.
#include "platform/core/Engine.h"
#include "platform/ui/Ui.h"

namespace lap::uitest {

// A 1280 x 720 picture of a road running into hills under a sky.
TexturePtr paintRaceView(int width = 1280, int height = 720);

struct SampleHud {
    Button* pause = nullptr;
    Button* steerLeft = nullptr;
    Button* steerRight = nullptr;
    Button* accelerate = nullptr;
    Button* brake = nullptr;
};
SampleHud buildSampleHud(Engine& engine, TexturePtr background);

}  // namespace lap::uitest
