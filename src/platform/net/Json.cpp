/*
 * Parses text into a JSON object and copies single values out of it with type checks, using
 * nlohmann::json without its parse exceptions. Callers run parseObject first and then one read per
 * field; each returns false with a message on the first problem and leaves its target unchanged.
 */
#include "platform/net/Json.h"

#include <climits>
#include <cmath>

namespace lap::json {

namespace {

const nlohmann::json* find(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Returns false in every case so that a reader can report and leave in one statement.
bool wrongType(const char* key, const char* wanted, const nlohmann::json& v, std::string& error) {
    error = std::string("\"") + key + "\" should be " + wanted + ", not " + v.type_name();
    return false;
}

}  // namespace

bool parseObject(std::string_view text, nlohmann::json& out, std::string& error) {
    nlohmann::json doc =
        nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) {
        error = "not valid JSON";
        return false;
    }
    if (!doc.is_object()) {
        error = std::string("not a JSON object but ") + doc.type_name();
        return false;
    }
    out = std::move(doc);
    return true;
}

bool read(const nlohmann::json& object, const char* key, std::string& field, std::string& error) {
    const nlohmann::json* v = find(object, key);
    // Only a missing key keeps the default; a key present with null is a wrong type.
    if (!v) return true;
    if (!v->is_string()) return wrongType(key, "a string", *v, error);
    field = v->get<std::string>();
    return true;
}

bool read(const nlohmann::json& object, const char* key, int& field, std::string& error) {
    const nlohmann::json* v = find(object, key);
    if (!v) return true;
    if (v->is_number_integer() || v->is_number_unsigned()) {
        // Unsigned values are compared as uint64_t, because one above the int64_t range could turn
        // negative and pass. 3000000000 is refused here.
        if (v->is_number_unsigned() ? v->get<uint64_t>() > uint64_t(INT_MAX)
                                    : (v->get<int64_t>() < INT_MIN || v->get<int64_t>() > INT_MAX))
            return wrongType(key, "an int", *v, error);
        field = int(v->get<int64_t>());
        return true;
    }
    if (v->is_number_float()) {
        double d = v->get<double>();
        // The range is tested before the cast, which is undefined for values that do not fit. 1.0
        // gives 1, 1.5 is refused.
        if (std::isfinite(d) && d == std::floor(d) && d >= INT_MIN && d <= INT_MAX) {
            field = int(d);
            return true;
        }
    }
    return wrongType(key, "an int", *v, error);
}

}  // namespace lap::json
