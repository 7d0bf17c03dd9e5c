/*
 * Parses JSON text through callbacks and builds the value tree by hand, noting the line of the
 * values by path. The text reaches the parser through an iterator that counts newlines into a
 * shared LineCounter. The parser's callbacks land in Builder, which puts the value into the
 * innermost open container and reads the counter at that moment. Faults leave as JsonSyntaxError
 * exceptions. The paths made here are the ones lineOf later cuts back, so both must agree on the
 * "." and "[" separators.
 */
#include "scenes/circuit/JsonLines.h"

#include <iterator>
#include <vector>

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
    // Copies hold the same counter pointer, so characters read through the parser's own copy still
    // reach the caller's LineCounter.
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
        // A value is stored before the next key arrives, so a key already present here is a
        // repeat.
        if (top.value->contains(k)) {
            throw JsonSyntaxError(line(), 0,
                                  "field \"" + jsonChildPath(top.path, k) + "\" is given twice");
        }
        top.pendingKey = k;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
        size_t byte = 0;
        if (auto* pe = dynamic_cast<const nlohmann::detail::parse_error*>(&ex)) byte = pe->byte;
        Position pos = positionOfByte(text_, byte);
        std::string what = ex.what();
        // Keep the reader's own explanation, without its "[json.exception...] parse error
        // at line L, column C: " prefix: the position is reported separately.
        if (auto cut = what.find("] "); cut != std::string::npos) what = what.substr(cut + 2);
        if (what.rfind("parse error", 0) == 0)
            if (auto cut = what.find(": "); cut != std::string::npos) what = what.substr(cut + 2);
        throw JsonSyntaxError(pos.line, pos.column, what);
    }

private:
    struct Frame {
        // Points into the tree under out_.root. A growing array may move its elements, but a
        // container gains children only while its frame is on top, when no frame points at one of
        // its elements.
        json* value;
        bool isArray;
        std::string path;
        std::string pendingKey;
    };

    int line() const { return counter_.newlinesBeforeLast + 1; }

    json* place(json v) {
        std::string path;
        json* slot;
        if (stack_.empty()) {
            out_.root = std::move(v);
            slot = &out_.root;
        } else {
            Frame& top = stack_.back();
            if (top.isArray) {
                // The size before push_back is the index of the new element, so the first one gets
                // "[0]".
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
        // place has just left this container's own path in lastPath_, and its children's paths
        // build on it.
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

int JsonWithLines::lineOf(const std::string& path) const {
    std::string p = path;
    // "centreLine[4].height" is tried first, then "centreLine[4]", "centreLine" and "". Each pass
    // shortens p, so the loop ends.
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
    // The result is not needed: Builder::parse_error throws instead of returning false.
    json::sax_parse(first, last, &builder);
    return out;
}

}  // namespace lap
