// SPDX-License-Identifier: MIT
#include "names.h"

#include <cstdint>
#include <cstdio>

namespace {

// One UTF-8 sequence at `at`, strictly: no overlong forms, no surrogates,
// nothing past U+10FFFF. Returns its length, 0 when it is not well formed.
size_t DecodeUtf8(std::string_view s, size_t at, uint32_t* cp) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
    // Precondition: at < s.size().
    const uint8_t b0 = byte(at);
    if (b0 < 0x80) {
        *cp = b0;
        return 1;
    }
    size_t len;
    uint32_t min;
    // The lead byte sets the length and its payload bits. For "é", the bytes are C3 A9: C3 gives
    // length 2 and payload 3, then (3 << 6) | 0x29 = 0xE9.
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, min = 0x80, *cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, min = 0x800, *cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, min = 0x10000, *cp = b0 & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the string is malformed.
    if (at + len > s.size()) return 0;
    for (size_t i = 1; i < len; i++) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        *cp = (*cp << 6) | (byte(at + i) & 0x3F);
    }
    // Overlong forms fail the minimum: C0 80 decodes to 0, which is below 0x80. Lead bytes 80–BF
    // and F8–FF were already refused above.
    if (*cp < min || *cp > 0x10FFFF || (*cp >= 0xD800 && *cp <= 0xDFFF)) return 0;
    return len;
}

bool Allowed(uint32_t c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    if (c == ' ' || c == '-' || c == '_' || c == '.') return true;
    // The accepted ranges hold no controls, no formatting characters and no punctuation beyond - _
    // . ; in the Latin block, the multiplication and division signs are excluded.
    if (c >= 0xC0 && c <= 0x24F) return c != 0xD7 && c != 0xF7;  // Latin letters with marks
    if (c >= 0x386 && c <= 0x3CE) return c != 0x387 && c != 0x3A2;  // Greek
    if (c >= 0x400 && c <= 0x45F) return true;                      // Cyrillic
    if (c >= 0x1100 && c <= 0x11FF) return true;                    // Hangul jamo
    if (c >= 0x3131 && c <= 0x318E) return true;                    // Hangul compatibility jamo
    if (c >= 0xAC00 && c <= 0xD7A3) return true;                    // Hangul syllables
    return false;
}

}  // namespace

bool CheckName(std::string_view raw, std::string* name, std::string* why) {
    size_t first = 0;
    size_t last = raw.size();
    while (first < last && raw[first] == ' ') first++;
    while (last > first && raw[last - 1] == ' ') last--;
    const std::string_view s = raw.substr(first, last - first);
    if (s.empty()) {
        *why = "the name is empty; give 1 to 16 characters";
        return false;
    }
    int chars = 0;
    // Checks each code point in order, so a bad byte or character is reported before the length.
    // chars counts code points, not bytes, so 16 Hangul syllables (48 bytes) pass.
    for (size_t at = 0; at < s.size();) {
        uint32_t c;
        const size_t len = DecodeUtf8(s, at, &c);
        if (len == 0) {
            *why = "the name is not valid UTF-8";
            return false;
        }
        if (!Allowed(c)) {
            char code[16];
            // The code point is written as U+ and at least four hex digits, so "<" gives U+003C.
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
            *why = std::string("the name holds ") + code +
                   "; names may hold letters, digits, spaces and - _ . only";
            return false;
        }
        at += len;
        chars++;
    }
    if (chars > kMaxNameChars) {
        *why = "the name has " + std::to_string(chars) + " characters; at most " + std::to_string(kMaxNameChars);
        return false;
    }
    *name = std::string(s);
    return true;
}

// Escapes all five characters that could end HTML text or a quoted attribute of either quote kind.
// All other bytes, UTF-8 included, pass unchanged.
std::string HtmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}
