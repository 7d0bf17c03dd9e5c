#pragma once
// Surface look of a renderer: a colour (alpha below 1 draws translucent), an optional
// procedural texture kind, and a few flags. Each renderer owns its own material, so
// tinting one (a checkpoint) never tints another.
#include <string>

#include "platform/core/Math.h"

namespace lap {

enum class SurfaceKind {
    Plain,     // colour only
    Asphalt,
    Grass,
    Kerb,      // red and white stripes along u
    Barrier,
    Dirt,
    Paint,     // car body paint (glossy)
    Glass,
    Rubber,
    Chrome,
    Checker,   // start/finish line
    Emissive,  // lights, sky details: not shaded
};

struct Material {
    Color color{1, 1, 1, 1};
    SurfaceKind surface = SurfaceKind::Plain;
    float textureScale = 1.0f;   // world units per texture repeat
    bool castsShadow = true;
    bool doubleSided = false;
    bool transparent() const { return color.a < 0.999f; }
};

}  // namespace lap
