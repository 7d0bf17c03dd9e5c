#pragma once
// The player car's engine sound model: sixteen looping layers. Layer 0 always plays at
// full volume; each of layers 1 to 15 covers a band of engine speed, fading in over the
// lower part of its band with its pitch rising to normal, playing full across the middle
// with its pitch rising above normal, and fading out just above the band, so one layer
// crossfades into the next. All arithmetic is single precision.
#include <array>
#include <cstddef>

namespace lap {

using SoundTable = std::array<float, 16>;

struct EngineSoundTables {
    // Per layer: where the fade-in starts, where full volume and normal pitch are
    // reached, where the fade-out begins, and the pitch span. Entry 0 is never read.
    static SoundTable initialMin();
    static SoundTable initialNormal();
    static SoundTable initialMax();
    static SoundTable initialPitching();
};

// What one refresh sets on a layer: the pitch always; the volume unless `keepVolume`
// (layer 15 above its band keeps the volume of the previous refresh).
struct LayerSetting {
    float pitch = 1;
    float volume = 0;
    bool keepVolume = false;
};

LayerSetting engineLayer(int layer, float rpm, const SoundTable& minRpm,
                         const SoundTable& normalRpm, const SoundTable& maxRpm,
                         const SoundTable& pitching, float rangeDivider);

}  // namespace lap
