#pragma once
// The wheel speed that drives the engine sounds, shared by the player's car and the
// opponents: the wheel's rotation speed in rpm rounded to a whole number (exact halves to
// the even neighbour: 2.5 -> 2, 3.5 -> 4) and kept within -700..700.
namespace lap {

// Nearest whole number, ties to even, in single precision.
float roundHalfEven(float value);
// roundHalfEven(rpm) clamped to -700..700.
float wheelRpmFromRotation(float rpm);

}  // namespace lap
