/*
 * Maps an engine speed to the pitch and volume of one sound layer, and supplies the starting
 * tables for that. engineLayer() keeps no state, so the caller brings the tables and applies the
 * result. For layers 1 to 15 the three speeds must rise from min through normal to max, because
 * the fades divide by the gaps between them.
 */
#include "vehicle/EngineSound.h"

namespace lap {

SoundTable EngineSoundTables::initialMin() {
    return {50,     75,     112,    166.9f, 222.4f, 278.3f, 333.5f, 388.2f,
            435.5f, 483.3f, 538.4f, 594.3f, 643.6f, 692.8f, 741.9f, 790};
}
SoundTable EngineSoundTables::initialNormal() {
    return {72,     93,     155.9f, 202.8f, 267,    314.5f, 377.4f, 423.9f,
            472.1f, 519.4f, 582.3f, 631.3f, 680.8f, 729.4f, 778.8f, 826.1f};
}
SoundTable EngineSoundTables::initialMax() {
    return {92,     136,    182.9f, 247.4f, 294.3f, 357.5f, 403.6f, 452.5f,
            499.3f, 562.5f, 612.3f, 661.6f, 708.8f, 758.9f, 806,    2000};
}
SoundTable EngineSoundTables::initialPitching() {
    return {0.12f, 0.12f, 0.12f, 0.12f, 0.11f, 0.1f,  0.09f, 0.08f,
            0.06f, 0.06f, 0.06f, 0.06f, 0.06f, 0.06f, 0.06f, 0.06f};
}

// With the initial tables and a divider of 4, layer 1 at 84 is halfway from 75 to 93: volume 0.5,
// pitch 0.94. Its fade-out starts at 136 and is silent (182.9 - 136) / 4, about 11.7, later.
LayerSetting engineLayer(int i, float r, const SoundTable& minRpm, const SoundTable& normalRpm,
                         const SoundTable& maxRpm, const SoundTable& pitching, float rangeDivider) {
    LayerSetting s;
    if (i == 0) {
        s.volume = 1;
        return s;
    }
    const float m = minRpm[std::size_t(i)], n = normalRpm[std::size_t(i)],
                x = maxRpm[std::size_t(i)], p = pitching[std::size_t(i)];
    if (r < m) {
        s.volume = 0;
    } else if (r < n) {
        // Fading in; layer 10 stays silent over the lower half of its fade-in.
        s.volume = i == 10 ? 2 * (r - m) / (n - m) - 1 : (r - m) / (n - m);
        s.pitch = (r - m) * p / (n - m) + (1 - p);
    } else if (r <= x) {
        // Layer 15 gets a wider pitch span: 1.16 at the top of its initial band.
        float span = i == 15 ? p + 0.1f : p;
        s.volume = 1;
        s.pitch = (r - n) * span / (x - n) + 1;
    } else if (i < 15) {
        // Fading out over a part of the gap to the next layer's top; negative is silence.
        s.volume = 1 - (r - x) / ((maxRpm[std::size_t(i) + 1] - x) / rangeDivider);
    } else {
        // There is no next layer to set a fade-out width; index 16 would lie past the table.
        s.keepVolume = true;
    }
    return s;
}

}  // namespace lap
