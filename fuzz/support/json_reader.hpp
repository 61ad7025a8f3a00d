// A strict JSON reader (RFC 8259) for checking what the writer produced:
// a document either parses completely or not at all.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvel::fuzz {

struct JsonValue {
    enum class Type { null, boolean, number, string, array, object };
    Type type = Type::null;
    // A number's literal text, a string's decoded value, "true" or "false".
    std::string text;
    // Array elements, or object member values in document order.
    std::vector<JsonValue> items;
    // Object member names, parallel to `items`.
    std::vector<std::string> keys;
};

std::optional<JsonValue> parse_json(std::string_view document);

}  // namespace morvel::fuzz
