/*
 * A recursive-descent JSON parser over one string_view. parse_json makes a Reader, and document()
 * parses one value, skips trailing blanks and refuses anything left over. value() picks a parser
 * from the first non-blank byte. Objects and arrays recurse back through value(), strings decode
 * their escapes into UTF-8, and numbers keep their literal text. Every step moves the single
 * cursor pos_, and any failure returns nullopt all the way up, so no partial tree is ever
 * returned.
 */
#include "support/json_reader.hpp"

#include <charconv>
#include <cstdint>

#include "text/utf8.hpp"

namespace morvel::fuzz {

namespace {

class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    std::optional<JsonValue> document() {
        auto value = this->value();
        skip_blanks();
        // Anything but blanks after the value fails the whole document, so "1 2" is refused.
        if (!value || pos_ != text_.size()) return std::nullopt;
        return value;
    }

private:
    std::optional<JsonValue> value() {
        skip_blanks();
        if (pos_ >= text_.size()) return std::nullopt;
        switch (text_[pos_]) {
            case '{': return object();
            case '[': return array();
            case '"': return string_value();
            case 't': return literal("true", JsonValue::Type::boolean);
            case 'f': return literal("false", JsonValue::Type::boolean);
            case 'n': return literal("null", JsonValue::Type::null);
            // Anything else, including '-' and stray bytes such as ']', goes to number(), which
            // fails when no digit follows.
            default: return number();
        }
    }

    std::optional<JsonValue> object() {
        JsonValue result{JsonValue::Type::object, {}, {}, {}};
        ++pos_;
        // Both "{}" and "{ }" are empty objects. A trailing comma fails because string_text() then
        // needs a quote.
        if (take_after_blanks('}')) return result;
        do {
            skip_blanks();
            auto key = string_text();
            if (!key || !take_after_blanks(':')) return std::nullopt;
            auto member = value();
            if (!member) return std::nullopt;
            // Duplicate keys are all kept, each paired with its own value, in document order.
            result.keys.push_back(std::move(*key));
            result.items.push_back(std::move(*member));
        } while (take_after_blanks(','));
        if (!take_after_blanks('}')) return std::nullopt;
        return result;
    }

    std::optional<JsonValue> array() {
        JsonValue result{JsonValue::Type::array, {}, {}, {}};
        ++pos_;
        // "[1,]" fails because value() sends the ']' to number(), which finds no digit.
        if (take_after_blanks(']')) return result;
        do {
            auto element = value();
            if (!element) return std::nullopt;
            result.items.push_back(std::move(*element));
        } while (take_after_blanks(','));
        if (!take_after_blanks(']')) return std::nullopt;
        return result;
    }

    std::optional<JsonValue> string_value() {
        auto text = string_text();
        if (!text) return std::nullopt;
        return JsonValue{JsonValue::Type::string, std::move(*text), {}, {}};
    }

    std::optional<std::string> string_text() {
        if (!take('"')) return std::nullopt;
        std::string out;
        while (pos_ < text_.size() && text_[pos_] != '"') {
            const char c = text_[pos_++];
            // Raw control bytes below 0x20 must be escaped inside strings.
            if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
            if (c != '\\') {
                out += c;
            } else if (!escape(out)) {
                return std::nullopt;
            }
        }
        // An unterminated string fails on the missing closing quote. The decoded text, including
        // any raw bytes copied as they are, must also pass utf8::is_valid.
        if (!take('"') || !utf8::is_valid(out)) return std::nullopt;
        return out;
    }

    bool escape(std::string& out) {
        if (pos_ >= text_.size()) return false;
        const char c = text_[pos_++];
        switch (c) {
            case '"': case '\\': case '/': out += c; return true;
            case 'b': out += '\b'; return true;
            case 'f': out += '\f'; return true;
            case 'n': out += '\n'; return true;
            case 'r': out += '\r'; return true;
            case 't': out += '\t'; return true;
            case 'u': break;
            default: return false;
        }
        auto unit = hex4();
        if (!unit) return false;
        char32_t code_point = *unit;
        if (*unit >= 0xD800 && *unit <= 0xDBFF) {
            if (!take('\\') || !take('u')) return false;
            const auto low = hex4();
            if (!low || *low < 0xDC00 || *low > 0xDFFF) return false;
            code_point = 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00);
        } else if (*unit >= 0xDC00 && *unit <= 0xDFFF) {
            // A low surrogate with no high one before it is refused.
            return false;
        }
        utf8::append(out, code_point);
        return true;
    }

    std::optional<char32_t> hex4() {
        // pos_ never passes text_.size(), so this subtraction cannot wrap. Fewer than four bytes
        // left fails before anything is read.
        if (text_.size() - pos_ < 4) return std::nullopt;
        std::uint32_t value = 0;
        const char* first = text_.data() + pos_;
        const auto parsed = std::from_chars(first, first + 4, value, 16);
        // All four bytes must be hex digits: "12G4" stops at 'G' and fails.
        if (parsed.ec != std::errc{} || parsed.ptr != first + 4) return std::nullopt;
        pos_ += 4;
        return value;
    }

    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    std::optional<JsonValue> number() {
        const std::size_t start = pos_;
        take('-');
        // A leading '0' ends the integer part, so "012" yields "0" and the caller then fails at
        // "12". A lone "-" has no digits and fails here.
        if (!take('0') && digits() == 0) return std::nullopt;
        // A point needs digits after it, so "1." fails.
        if (take('.') && digits() == 0) return std::nullopt;
        if (take('e') || take('E')) {
            if (!take('+')) take('-');
            if (digits() == 0) return std::nullopt;
        }
        // The literal text is kept exactly as written and is never converted to a number.
        return JsonValue{JsonValue::Type::number, std::string(text_.substr(start, pos_ - start)),
                         {}, {}};
    }

    std::size_t digits() {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
        return pos_ - start;
    }

    std::optional<JsonValue> literal(std::string_view word, JsonValue::Type type) {
        // substr clamps at the end, so a truncated "tru" compares unequal. "truex" takes "true",
        // and the caller fails at 'x'.
        if (text_.substr(pos_, word.size()) != word) return std::nullopt;
        pos_ += word.size();
        return JsonValue{type, std::string(word), {}, {}};
    }

    void skip_blanks() {
        // Only the four JSON blank characters are skipped.
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                       text_[pos_] == '\n' || text_[pos_] == '\r')) {
            ++pos_;
        }
    }

    bool take(char c) {
        if (pos_ >= text_.size() || text_[pos_] != c) return false;
        ++pos_;
        return true;
    }

    bool take_after_blanks(char c) {
        skip_blanks();
        return take(c);
    }

    // A view only: the text must outlive the Reader.
    std::string_view text_;
    // Index of the next unread byte.
    std::size_t pos_ = 0;
};

}  // namespace

std::optional<JsonValue> parse_json(std::string_view document) { return Reader(document).document(); }

}  // namespace morvel::fuzz
