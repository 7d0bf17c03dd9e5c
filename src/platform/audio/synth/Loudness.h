#pragma once
// Programme loudness as broadcasters measure it (the ITU-R BS.1770 integrated loudness
// with the EBU R128 gates): K-weighting, 400 ms blocks every 100 ms, an absolute gate at
// -70 LUFS and a relative one 10 LU under the loudness of what passed it. Mono sound is
// one front channel. The game levels its music with it, so menu, race and engine match.
#include <vector>

namespace lap::synth {

// Integrated loudness in LUFS; -70 or less for silence or a sound shorter than a block.
double integratedLoudness(const std::vector<float>& samples, double rate);

// The loudest momentary loudness (a 400 ms block, as the meter's "M" reads) in LUFS: how
// loud a short sound, a beep or a bang, comes over whatever it plays over. A sound
// shorter than a block is measured as a block holding all of it; -70 for silence.
double peakMomentaryLoudness(const std::vector<float>& samples, double rate);

// Integrated loudness of a loop heard going round (its end leads into its start), the
// blocks across the seam included.
double loopLoudness(const std::vector<float>& loop, double rate);

// Low end against the rest: the mean level of the third-octave bands from 40 to 250 Hz
// minus that of the bands from 315 Hz to 5 kHz, in dB (a balanced mix is a few dB).
double lowEndExcessDb(const std::vector<float>& samples, double rate);

}  // namespace lap::synth

namespace lap::synth {

// Scales a loop so it measures `targetLufs` going round, holding its peaks under
// `ceiling` with a look-ahead limiter (the loop's end leads into its start for the
// limiter too). A few rounds, since limiting lowers the loudness a little.
void levelLoop(std::vector<float>& loop, double rate, double targetLufs, float ceiling = 0.95f);

// The look-ahead limiter alone: the gain falls smoothly before every sample that would
// pass `ceiling` and rises again after it, over `lookSeconds` either side.
void limitLoop(std::vector<float>& loop, double rate, float ceiling, double lookSeconds = 0.006);

}  // namespace lap::synth
