#pragma once
// Surface look of a renderer: a colour (alpha below 1 draws translucent), an optional
// procedural texture kind, and a few flags. Each renderer owns its own material, so
// tinting one (a checkpoint) never tints another.
#include <algorithm>
#include <string>

#include "platform/core/Math.h"

namespace lap {

enum class SurfaceKind {
    Plain,  // colour only
    Asphalt,
    Grass,
    Kerb,  // red and white stripes along u
    Barrier,
    Dirt,
    Paint,  // car body paint (glossy)
    Glass,
    Rubber,
    Chrome,
    Checker,   // start/finish line
    Emissive,  // lights, sky details: not shaded
    Boards,    // the board atlas of the made-up brands (uvs 0..1, see BoardArt.h)
    Crowd,     // spectators on the grandstands
    Mirror,    // a rear-view mirror's glass: the live view behind (see RearView.h), unlit
};
inline constexpr int kSurfaceKindCount = int(SurfaceKind::Mirror) + 1;

struct Material {
    // Channels are read as 0..1; larger values (the checkpoint tint passes red as 255)
    // count as 1 and negative ones as 0.
    Color color{1, 1, 1, 1};
    SurfaceKind surface = SurfaceKind::Plain;
    // World units per texture repeat. Mesh uvs are in world units (metres along and
    // across a road); meshes without uvs are mapped by their world position.
    float textureScale = 1.0f;
    bool castsShadow = true;
    bool doubleSided = false;

    bool transparent() const { return clampedColor().a < 0.999f; }
    Color clampedColor() const {
        auto c01 = [](float v) { return v != v ? 0.0f : std::clamp(v, 0.0f, 1.0f); };
        return {c01(color.r), c01(color.g), c01(color.b), c01(color.a)};
    }
};

}  // namespace lap
