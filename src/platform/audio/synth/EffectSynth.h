#pragma once
// The race start sounds: the countdown beep and the start signal (a bright horn over a
// low boom), both one-shots that start and end at silence.
#include <vector>

namespace lap::synth {

std::vector<float> synthCountdownBeep(int rate);
std::vector<float> synthStartShot(int rate);

}  // namespace lap::synth
