/*
 * Parses JSON text into a tree plus a map from each value's path to its line, and reads checked
 * fields from it so that a failure can name source, line and field. parseJsonWithLines feeds the
 * text through a counting iterator to a SAX builder, which files each value's line under a path
 * such as cars[2].mass. JsonFields spells its paths the same way, and its checks end in failAt,
 * which looks the line up and throws DataFileError. parseDataFile turns syntax errors into that
 * same exception.
 */
#include "platform/core/JsonLines.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <sstream>
#include <vector>

#include "platform/core/Printable.h"

namespace lap {

namespace {

using json = nlohmann::json;

// Hands the text to the JSON reader one character at a time and keeps count of the lines.
// The reader looks at most one character past a token before it reports the token, so the
// token's line is the line count before the last character read.
struct LineCounter {
    int newlines = 0;
    int newlinesBeforeLast = 0;
};

class CountingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    CountingIterator() = default;
    CountingIterator(const char* p, LineCounter* counter) : p_(p), counter_(counter) {}
    reference operator*() const { return *p_; }
    CountingIterator& operator++() {
        counter_->newlinesBeforeLast = counter_->newlines;
        if (*p_ == '\n') ++counter_->newlines;
        ++p_;
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator old = *this;
        ++*this;
        return old;
    }
    bool operator==(const CountingIterator& o) const { return p_ == o.p_; }
    bool operator!=(const CountingIterator& o) const { return p_ != o.p_; }

private:
    const char* p_ = nullptr;
    LineCounter* counter_ = nullptr;
};

struct Position {
    int line;
    int column;
};

Position positionOfByte(std::string_view text, size_t byte) {
    // `byte` counts the characters read, the offending one included.
    size_t end = byte == 0 ? 0 : std::min(byte - 1, text.size());
    Position pos{1, 1};
    for (size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++pos.line;
            pos.column = 1;
        } else {
            ++pos.column;
        }
    }
    return pos;
}

// Builds the tree from the reader's events. Values go through place, which never returns null, so
// the parse goes on until an error leaves by exception. Starting a container pushes a frame and
// ending it pops one, so the top frame is the container being filled.
class Builder : public nlohmann::json_sax<json> {
public:
    Builder(JsonWithLines& out, const LineCounter& counter, std::string_view text)
        : out_(out), counter_(counter), text_(text) {}

    bool null() override { return place(json(nullptr)) != nullptr; }
    bool boolean(bool v) override { return place(json(v)) != nullptr; }
    bool number_integer(number_integer_t v) override { return place(json(v)) != nullptr; }
    bool number_unsigned(number_unsigned_t v) override { return place(json(v)) != nullptr; }
    bool number_float(number_float_t v, const string_t&) override {
        return place(json(v)) != nullptr;
    }
    bool string(string_t& v) override { return place(json(v)) != nullptr; }
    bool binary(binary_t& v) override { return place(json::binary(v)) != nullptr; }
    bool start_object(std::size_t) override { return open(json::object(), false); }
    bool start_array(std::size_t) override { return open(json::array(), true); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t& k) override {
        Frame& top = stack_.back();
        // The earlier value is already stored by now, so contains finds the repeat before it can
        // overwrite that value. Column 0 means that no column is known.
        if (top.value->contains(k)) {
            throw JsonSyntaxError(
                line(), 0,
                "field \"" + printable(jsonChildPath(top.path, k)) + "\" is given twice");
        }
        top.pendingKey = k;
        return true;
    }
    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& ex) override {
        size_t byte = 0;
        if (auto* pe = dynamic_cast<const nlohmann::detail::parse_error*>(&ex)) byte = pe->byte;
        Position pos = positionOfByte(text_, byte);
        std::string what = ex.what();
        // Keep the reader's own explanation, without its "[json.exception...] parse error
        // at line L, column C: " prefix: the position is reported separately.
        if (auto cut = what.find("] "); cut != std::string::npos) what = what.substr(cut + 2);
        if (what.rfind("parse error", 0) == 0)
            if (auto cut = what.find(": "); cut != std::string::npos) what = what.substr(cut + 2);
        // The explanation quotes what was read: a binary file's bytes stay off the terminal.
        throw JsonSyntaxError(pos.line, pos.column, printable(what, 160));
    }

private:
    // A container still open. value points into the parent container and stays valid because only
    // the top frame's container grows: an array can move its elements in push_back only after its
    // children's frames are popped.
    struct Frame {
        json* value;
        bool isArray;
        std::string path;
        std::string pendingKey;
    };

    int line() const { return counter_.newlinesBeforeLast + 1; }

    // Stores a value in the open container, or as the root when none is open, and records its
    // line. The path stays in lastPath_, where open picks it up for the new frame.
    json* place(json v) {
        std::string path;
        json* slot;
        if (stack_.empty()) {
            out_.root = std::move(v);
            slot = &out_.root;
        } else {
            Frame& top = stack_.back();
            if (top.isArray) {
                // The size before the push is the new element's index, so the third element of
                // cars is cars[2].
                path = jsonChildPath(top.path, top.value->size());
                top.value->push_back(std::move(v));
                slot = &top.value->back();
            } else {
                path = jsonChildPath(top.path, top.pendingKey);
                slot = &(*top.value)[top.pendingKey];
                *slot = std::move(v);
            }
        }
        out_.lines.emplace(path, line());
        lastPath_ = std::move(path);
        return slot;
    }

    bool open(json v, bool isArray) {
        json* slot = place(std::move(v));
        stack_.push_back({slot, isArray, lastPath_, {}});
        return true;
    }

    bool close() {
        stack_.pop_back();
        return true;
    }

    JsonWithLines& out_;
    const LineCounter& counter_;
    std::string_view text_;
    std::vector<Frame> stack_;
    std::string lastPath_;
};

}  // namespace

std::string jsonChildPath(const std::string& parent, std::string_view key) {
    if (parent.empty()) return std::string(key);
    return parent + "." + std::string(key);
}

std::string jsonChildPath(const std::string& parent, size_t index) {
    return parent + "[" + std::to_string(index) + "]";
}

// Falls back to the nearest enclosing value with a line, so a missing field gets the line of its
// object. If cars[2].mass is unknown it tries cars[2], then cars, then the root's empty path. Each
// cut shortens the path, so the loop ends; 0 means that not even the root was recorded.
int JsonWithLines::lineOf(const std::string& path) const {
    std::string p = path;
    while (true) {
        if (auto it = lines.find(p); it != lines.end()) return it->second;
        if (p.empty()) return 0;
        size_t cut = p.find_last_of(".[");
        p = cut == std::string::npos ? std::string() : p.substr(0, cut);
    }
}

JsonWithLines parseJsonWithLines(std::string_view text) {
    JsonWithLines out;
    LineCounter counter;
    Builder builder(out, counter, text);
    CountingIterator first(text.data(), &counter), last(text.data() + text.size(), &counter);
    // The result can be ignored because the builder throws on errors and never returns false. The
    // reader is strict by default, so text after the first complete value is an error too.
    json::sax_parse(first, last, &builder);
    return out;
}

namespace {
std::string describe(const std::string& source, int line, const std::string& field,
                     const std::string& problem) {
    std::string out = source;
    if (line > 0) {
        out += ':';
        out += std::to_string(line);
    }
    out += ": ";
    if (!field.empty()) {
        out += printable(field);
        out += ": ";
    }
    return out + problem;
}
}  // namespace

// The base is initialised before the members, so describe reads src and fld before they are moved
// from.
DataFileError::DataFileError(std::string src, int ln, std::string fld, const std::string& why)
    : std::runtime_error(describe(src, ln, fld, why)),
      source(std::move(src)),
      line(ln),
      field(std::move(fld)),
      problem(why) {}

JsonWithLines parseDataFile(std::string_view text, const std::string& source) {
    try {
        return parseJsonWithLines(text);
    } catch (const JsonSyntaxError& e) {
        // DataFileError takes a line but no column, so a known column is added to the message.
        std::string where = e.column > 0 ? " (column " + std::to_string(e.column) + ")" : "";
        throw DataFileError(source, e.line, "", e.what() + where);
    }
}

const char* JsonFields::typeName(const json& j) {
    switch (j.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return "true/false";
        case json::value_t::string:
            return "text";
        case json::value_t::array:
            return "a list";
        case json::value_t::object:
            return "an object";
        default:
            return "a number";
    }
}

// Rounds to hundredths: 0.125 gives 0.13, and 2.0 gives 2 without trailing zeros.
std::string JsonFields::number(double v) {
    std::ostringstream os;
    os << std::round(v * 100) / 100;
    return os.str();
}

JsonFields::JsonFields(const JsonWithLines& doc, const std::string& source)
    : JsonFields(doc, source, doc.root, "") {}

JsonFields::JsonFields(const JsonWithLines& doc, const std::string& source, const json& obj,
                       std::string path)
    : doc_(doc), source_(source), obj_(obj), path_(std::move(path)) {
    if (!obj_.is_object()) fail("", std::string("must be an object, not ") + typeName(obj_));
}

void JsonFields::fail(const std::string& key, const std::string& problem) const {
    failAt(key.empty() ? path_ : jsonChildPath(path_, key), problem);
}

void JsonFields::failItem(const char* key, size_t i, const std::string& problem) const {
    failAt(itemPath(key, i), problem);
}

// Throws on the first field not listed, so known must include the optional ones. This catches a
// misspelt optional name, which choice would quietly replace with its fallback.
void JsonFields::onlyKnown(std::initializer_list<const char*> known) const {
    for (auto it = obj_.begin(); it != obj_.end(); ++it) {
        bool ok =
            std::any_of(known.begin(), known.end(), [&](const char* k) { return it.key() == k; });
        if (!ok) fail(it.key(), "unknown field");
    }
}

const JsonFields::json& JsonFields::get(const char* key) const {
    if (!obj_.contains(key)) fail(key, "is missing");
    return obj_.at(key);
}

float JsonFields::num(const char* key, float lo, float hi) const {
    const json& v = get(key);
    if (!v.is_number()) fail(key, std::string("must be a number, not ") + typeName(v));
    double d = v.get<double>();
    // Compared as a double, before narrowing: with hi = 1, the value 1.00000001 is refused
    // although it would become exactly 1 as a float. Both ends are allowed.
    if (!std::isfinite(d) || d < lo || d > hi)
        fail(key, "must be between " + number(lo) + " and " + number(hi) + ", not " + number(d));
    return float(d);
}

int JsonFields::integer(const char* key, int lo, int hi) const {
    const json& v = get(key);
    if (!v.is_number_integer())
        fail(key, std::string("must be a whole number, not ") +
                      (v.is_number() ? "a fraction" : typeName(v)));
    long long i = v.get<long long>();
    // An unsigned value too big for long long would wrap: with a range of -5 to 100,
    // 18446744073709551615 would turn into -1 and pass. Putting hi + 1 in its place makes the
    // range check fail, and the message still prints the value as read. The sum is done in long
    // long because hi may be the largest int.
    if (v.is_number_unsigned() && v.get<unsigned long long>() > (unsigned long long)hi)
        i = (long long)hi + 1;
    if (i < lo || i > hi)
        fail(key, "must be between " + std::to_string(lo) + " and " + std::to_string(hi) +
                      ", not " +
                      (v.is_number_unsigned() ? std::to_string(v.get<unsigned long long>())
                                              : std::to_string(i)));
    return int(i);
}

// out must have room for n floats. Items are written as they pass, so a failure at item i leaves
// the earlier ones already changed.
void JsonFields::numbers(const char* key, size_t n, float lo, float hi, float* out) const {
    const json& v = list(key);
    if (v.size() != n)
        fail(key, "needs " + std::to_string(n) + " numbers, has " + std::to_string(v.size()));
    for (size_t i = 0; i < n; ++i) {
        if (!v[i].is_number())
            failItem(key, i, std::string("must be a number, not ") + typeName(v[i]));
        double d = v[i].get<double>();
        if (!std::isfinite(d) || d < lo || d > hi)
            failItem(key, i,
                     "must be between " + number(lo) + " and " + number(hi) + ", not " + number(d));
        out[i] = float(d);
    }
}

std::string JsonFields::text(const char* key) const {
    const json& v = get(key);
    if (!v.is_string()) fail(key, std::string("must be text, not ") + typeName(v));
    std::string s = v.get<std::string>();
    if (s.empty()) fail(key, "must not be empty");
    return s;
}

// Returns the position of the field's text in words: with "low" and "high", "high" gives 1. The
// fallback covers only an absent field; an unlisted word throws with the whole list quoted.
int JsonFields::choice(const char* key, std::initializer_list<const char*> words,
                       int fallback) const {
    if (!has(key)) return fallback;
    std::string s = text(key);
    int i = 0;
    std::string list;
    for (const char* w : words) {
        if (s == w) return i;
        list += (i ? ", \"" : "\"") + std::string(w) + "\"";
        ++i;
    }
    fail(key, "must be one of " + list + ", not \"" + printable(s) + "\"");
}

const JsonFields::json& JsonFields::list(const char* key) const {
    const json& v = get(key);
    if (!v.is_array()) fail(key, std::string("must be a list, not ") + typeName(v));
    return v;
}

JsonFields JsonFields::child(const char* key) const {
    return JsonFields(doc_, source_, get(key), jsonChildPath(path_, key));
}

// Call list(key) first and keep i below its size: the at calls here throw the JSON library's own
// exceptions, which carry no source or line.
JsonFields JsonFields::element(const char* key, size_t i) const {
    return JsonFields(doc_, source_, obj_.at(key).at(i), itemPath(key, i));
}

std::string JsonFields::itemPath(const char* key, size_t i) const {
    return jsonChildPath(jsonChildPath(path_, key), i);
}

void JsonFields::failAt(const std::string& field, const std::string& problem) const {
    throw DataFileError(source_, doc_.lineOf(field), field, problem);
}

}  // namespace lap
