#pragma once
// A JSON document read together with the line on which each value sits, so that a bad
// circuit file can be reported as "circuit02.json:57: centreLine[4].height: ...".
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

namespace lap {

// A document that is not JSON at all: where the reader gave up, and why.
class JsonSyntaxError : public std::runtime_error {
public:
    JsonSyntaxError(int line, int column, const std::string& message)
        : std::runtime_error(message), line(line), column(column) {}
    int line;
    int column;  // 0 when only the line is known
};

struct JsonWithLines {
    nlohmann::json root;
    // Field path ("grid.playerSlot", "centreLine[3].x"; "" is the root) -> line, from 1.
    std::unordered_map<std::string, int> lines;

    // The line of `path`, or of the closest enclosing value that has one (0: unknown).
    int lineOf(const std::string& path) const;
};

// Parses `text`; throws JsonSyntaxError for malformed text and for a key given twice in
// one object (the second one would silently win otherwise).
JsonWithLines parseJsonWithLines(std::string_view text);

// "a.b" + "c" -> "a.b.c"; "" + "c" -> "c"; "a" + 3 -> "a[3]".
std::string jsonChildPath(const std::string& parent, std::string_view key);
std::string jsonChildPath(const std::string& parent, size_t index);

}  // namespace lap
