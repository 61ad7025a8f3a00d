/*
 * Decodes UTF-8 one code point at a time, checking each second byte against a range set by the
 * lead byte; validation and lossy copying repeat that step over the text, and append encodes a
 * code point in one to four bytes.
 */
#include "text/utf8.hpp"

namespace morvel::utf8 {

namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

Decoded decode_one(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {lead, 1, true};

    // The accepted range of the second byte depends on the lead byte
    // (Unicode Table 3-7); this is what makes subparts "maximal".
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    char32_t value = 0;
    // C0 and C1 are excluded: they could only start overlong two-byte forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        // E0 with a second byte below A0 would be overlong; ED above 9F would encode a surrogate.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        // F0 below 90 would be overlong; F4 above 8F would pass U+10FFFF.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        // Lone continuation bytes and the leads C0, C1 and F5 to FF are one-byte subparts.
        return {replacement, 1, false};
    }

    for (std::size_t i = 1; i < length; ++i) {
        // A truncated sequence's subpart is the i bytes seen: E2 82 at the end of the text gives
        // length 2.
        if (i >= text.size()) return {replacement, i, false};
        const unsigned char next = byte(i);
        const bool in_range = i == 1 ? (next >= low && next <= high) : is_continuation(next);
        // A bad byte is not consumed: E0 80 gives length 1 here, and the 80 then decodes alone as
        // another U+FFFD.
        if (!in_range) return {replacement, i, false};
        // Six payload bits per byte: C3 A9 gives (0x03 << 6) | 0x29 = U+00E9.
        value = (value << 6) | (next & 0x3F);
    }
    return {value, length, true};
}

bool is_valid(std::string_view text) {
    while (!text.empty()) {
        const Decoded step = decode_one(text);
        if (!step.valid) return false;
        text.remove_prefix(step.length);
    }
    return true;
}

void append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string lossy(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const Decoded step = decode_one(text);
        if (step.valid) {
            out.append(text.substr(0, step.length));
        } else {
            append(out, replacement);
        }
        text.remove_prefix(step.length);
    }
    return out;
}

}  // namespace morvel::utf8
