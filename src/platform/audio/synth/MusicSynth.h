#pragma once
// The two music loops, written as short arrangements and rendered by small instruments
// (electric piano, pad, bass, pluck, drums) into a circular buffer, so each loop joins
// its end to its start without a seam.
//   menu: 96 bpm, eight bars of Dmaj7 - Bm7 - Gmaj7 - A, relaxed, a tune the second time.
//   race: 132 bpm, 36 bars (about 65 s): a groove on Em - C - G - D with driving bass and
//   arpeggios, a lead tune, a bridge on Am - F - C - G, a break that builds back, the tune
//   again. Both come out levelled only roughly; the sound bank sets their loudness.
#include <cstddef>
#include <vector>

namespace lap::synth {

std::vector<float> synthMenuMusic(int rate);
std::vector<float> synthRaceMusic(int rate);

// Loop lengths in seconds (a whole number of bars).
double menuMusicSeconds();
double raceMusicSeconds();
// Loop lengths in samples at `rate`, without making them.
std::size_t menuMusicSamples(int rate);
std::size_t raceMusicSamples(int rate);

}  // namespace lap::synth
