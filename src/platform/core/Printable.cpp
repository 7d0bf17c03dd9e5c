/*
 * Builds a printable copy of a text in one pass, keeping plain ASCII and the multi-byte sequences
 * utf8Length() accepts and writing other bytes as hex escapes.
 */
#include "platform/core/Printable.h"

namespace lap {

namespace {

// Length of the well-formed UTF-8 sequence at s[i] (printable characters only), 0 if none.
size_t utf8Length(std::string_view s, size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    // A sequence cut off by the end of the text counts as malformed, which also keeps the loop
    // below from reading past it.
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    // C1 control characters (U+0080..U+009F) steer terminals too.
    if (n == 2 && c == 0xC2 && static_cast<unsigned char>(s[i + 1]) < 0xA0) return 0;
    return n;
}

}  // namespace

std::string printable(std::string_view text, size_t maxBytes) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    size_t i = 0;
    // The limit is tested before each piece, so the result can exceed maxBytes: at 79 of 80 bytes
    // an escape still goes in whole, giving 83.
    while (i < text.size() && out.size() < maxBytes) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += char(c);
            ++i;
        } else if (size_t n = c >= 0x80 ? utf8Length(text, i) : 0) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
            ++i;
        }
    }
    if (i < text.size()) out += "...";
    return out;
}

}  // namespace lap
