#pragma once
// The race start sounds: the countdown beep and the start signal (a bright horn over a
// low boom), both one-shots that start and end at silence.
#include <cstddef>
#include <vector>

namespace lap::synth {

std::vector<float> synthCountdownBeep(int rate);
std::vector<float> synthStartShot(int rate);
// Their lengths in samples, without making them.
std::size_t countdownBeepSamples(int rate);
std::size_t startShotSamples(int rate);

}  // namespace lap::synth
