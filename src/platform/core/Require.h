#pragma once
// The missing-collaborator policy: a mandatory lookup that fails throws one of these; the
// engine catches it around every hook call and every resumption of a timed sequence, logs
// one error line, and goes on with the next call. Effects made before the throw stay.
#include <stdexcept>
#include <string>

namespace lap {

class MissingCollaborator : public std::runtime_error {
public:
    explicit MissingCollaborator(const std::string& what) : std::runtime_error(what) {}
};

class MissingReference : public MissingCollaborator {
public:
    explicit MissingReference(const std::string& what) : MissingCollaborator("empty " + what) {}
};

// Returns `p` when it is set; otherwise throws naming what was missing.
template <class P>
P require(P p, const char* what) {
    if (!p) throw MissingCollaborator(std::string("missing ") + what);
    return p;
}

}  // namespace lap
