#pragma once
// The look of a scene's air and sky: one per scene (the renderer uses the first active
// one, or these defaults when a scene has none). The fog colour is also what the far
// landscape fades into, so it should match the sky near the horizon.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace lap {

class RenderSettings : public Cloneable<RenderSettings> {
public:
    Color skyZenith{0.20f, 0.43f, 0.82f, 1};
    Color skyHorizon{0.70f, 0.82f, 0.93f, 1};
    Color groundHaze{0.62f, 0.68f, 0.70f, 1};  // below the horizon line
    Color fogColor{0.70f, 0.80f, 0.90f, 1};
    float fogDensity = 0.0035f;  // exponential-squared fog, per metre
    float cloudCover = 0.45f;    // 0 clear sky .. 1 overcast
    bool distantHills = true;    // a ring of low hills on the horizon
    Color hillColor{0.46f, 0.58f, 0.52f, 1};
};

}  // namespace lap
