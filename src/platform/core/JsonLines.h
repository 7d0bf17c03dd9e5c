#pragma once
// The game's one reader of JSON data files (cars, opponents, circuits): a document read
// together with the line on which each value sits, and a reader of an object's fields that
// reports any problem with the file, the line and the field, as in
// "circuit02.json:57: centreLine[4].height: must be a number, not text".
#include <initializer_list>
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

// A data file the game cannot use. what() is the one line to show:
// "file:line: field: problem" (no line when the problem has none, no field for the file).
class DataFileError : public std::runtime_error {
public:
    DataFileError(std::string source, int line, std::string field, const std::string& problem);
    std::string source;  // file name
    int line;            // from 1; 0 when the problem has no single line
    std::string field;   // "centreLine[4].height"; empty for the whole file
    std::string problem;
};

// Parses a data file's text; malformed JSON becomes a DataFileError with its line.
JsonWithLines parseDataFile(std::string_view text, const std::string& source);

// Reads the fields of one JSON object of a data file; every problem throws DataFileError
// with the field's line and path.
class JsonFields {
public:
    using json = nlohmann::json;
    // The document's root object.
    JsonFields(const JsonWithLines& doc, const std::string& source);
    JsonFields(const JsonWithLines& doc, const std::string& source, const json& obj,
               std::string path);

    [[noreturn]] void fail(const std::string& key, const std::string& problem) const;
    // A problem with item i of the list `key`.
    [[noreturn]] void failItem(const char* key, size_t i, const std::string& problem) const;

    // Every field present must be one of `known`: a misspelt name is a mistake, not a default.
    void onlyKnown(std::initializer_list<const char*> known) const;
    bool has(const char* key) const { return obj_.contains(key); }
    const json& get(const char* key) const;

    float num(const char* key, float lo, float hi) const;
    float num(const char* key, float lo, float hi, float fallback) const {
        return has(key) ? num(key, lo, hi) : fallback;
    }
    int integer(const char* key, int lo, int hi) const;
    int integer(const char* key, int lo, int hi, int fallback) const {
        return has(key) ? integer(key, lo, hi) : fallback;
    }
    // A list of exactly `n` numbers, each within lo..hi, into out[0..n).
    void numbers(const char* key, size_t n, float lo, float hi, float* out) const;
    std::string text(const char* key) const;
    // One of a few words: its index in `words`, or `fallback` when the field is missing.
    int choice(const char* key, std::initializer_list<const char*> words, int fallback) const;
    const json& list(const char* key) const;

    JsonFields child(const char* key) const;
    JsonFields element(const char* key, size_t i) const;
    // The file line of this object.
    int line() const { return doc_.lineOf(path_); }
    const std::string& path() const { return path_; }
    const json& object() const { return obj_; }

    // How values are named in messages: "text", "a list", "a number"...
    static const char* typeName(const json& j);
    // A number as messages show it: at most two decimals.
    static std::string number(double v);

private:
    std::string itemPath(const char* key, size_t i) const;
    [[noreturn]] void failAt(const std::string& field, const std::string& problem) const;

    const JsonWithLines& doc_;
    const std::string& source_;
    const json& obj_;
    std::string path_;
};

}  // namespace lap
