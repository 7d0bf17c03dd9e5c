#pragma once
// Reading small JSON documents into plain records: keys by exact name, a missing key
// keeps the field's default, a value of the wrong type makes the document invalid.
// Errors come back as text for the caller's one log line.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace lap::json {

// One JSON object. False (with `error`) for text that is not valid JSON or not an object.
bool parseObject(std::string_view text, nlohmann::json& out, std::string& error);

// Reads `key` of `object` into `field` when present; false (with `error`) when its
// value has another type. A whole-valued number such as 1.0 counts as an int; an int
// outside the int range does not.
bool read(const nlohmann::json& object, const char* key, std::string& field, std::string& error);
bool read(const nlohmann::json& object, const char* key, int& field, std::string& error);

}  // namespace lap::json
