#pragma once
// Text from outside (a command line value, a line of a file) made safe to print in one
// line of a message: control bytes and bytes that are not UTF-8 are shown as \xNN, and a
// long text is cut with "..." so garbage never floods or steers the terminal.
#include <string>
#include <string_view>

namespace lap {

std::string printable(std::string_view text, size_t maxBytes = 80);
// printable() in single quotes: 'like this'.
inline std::string inQuotes(std::string_view text, size_t maxBytes = 80) {
    std::string out(1, '\'');
    out += printable(text, maxBytes);
    out += '\'';
    return out;
}

}  // namespace lap
