#pragma once
// A diagnostic for hitches: notes the first draw made with each combination of program and
// fixed-function state (framebuffer, blending, depth, culling, the formats and filters of
// the textures the program samples). A software driver builds new machine code for each
// such combination the first time it meets one, which can take a frame of 100 ms or more;
// the window host then says which combinations a slow frame met first.
//
// Off unless LAPLINE_FIRST_DRAWS=1 is set: it wraps the GL draw entry points and reads the
// GL state back on every draw, which costs time of its own.
#include <string>
#include <vector>

namespace lap::gl::drawTrace {

// Installs the wrappers when the environment asks for them (with a context current).
// True when tracing is on.
bool startFromEnvironment();
// The same, whatever the environment says (tests).
bool start();
bool enabled();
// The combinations drawn for the first time since the last call, one line each.
std::vector<std::string> takeFirstDraws();
// How many distinct combinations have been drawn so far.
size_t combinationsSeen();

}  // namespace lap::gl::drawTrace
