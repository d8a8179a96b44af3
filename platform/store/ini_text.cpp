// SPDX-License-Identifier: MIT
#include "ini_text.h"

#include <cerrno>
#include <cstring>

namespace {

// Each NextChunk call reads at most this many raw bytes into a buffer on the stack, so memory use
// does not grow with the size of the text.
constexpr size_t kChunkBytes = 32 * 1024;

// Returns the number of bytes read, and 0 at the end. A short read without ferror is just the end
// of the file. Only the first failure's errno is kept in s.error.
size_t ReadRaw(TextSource& s, unsigned char* buf, size_t n) {
    if (s.file != nullptr) {
        const size_t got = std::fread(buf, 1, n, s.file);
        if (got < n && std::ferror(s.file)) {
            if (!s.failed) s.error = errno;
            s.failed = true;
        }
        return got;
    }
    // A source with neither a file nor memory reads as an empty text.
    if (s.memory == nullptr) return 0;
    const size_t left = s.memory->size() - s.memoryAt;
    const size_t got = left < n ? left : n;
    std::memcpy(buf, s.memory->data() + s.memoryAt, got);
    s.memoryAt += got;
    return got;
}

// UTF-8, with a lone surrogate written as its own three bytes so that UTF-16
// that is not well formed still comes back unchanged.
void AppendUtf8(std::string& out, uint32_t cp) {
    // Example: U+00E9 gives 0xC3 0xA9. A lone surrogate such as 0xD800 falls in the three-byte
    // branch and gives ED A0 80.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | cp >> 12);
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | cp >> 18);
        out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// One UTF-16 unit into UTF-8, pairing surrogates across calls.
void AppendUnit(uint32_t& pendingHigh, std::string& out, uint32_t unit) {
    // Example: 0xD83D followed by 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. If the
    // unit after a high surrogate is not a low one, the high surrogate is written alone, and then
    // the unit is handled as usual.
    if (pendingHigh != 0) {
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((pendingHigh - 0xD800) << 10) + (unit - 0xDC00));
            pendingHigh = 0;
            return;
        }
        AppendUtf8(out, pendingHigh);
        pendingHigh = 0;
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        pendingHigh = unit;
    } else {
        AppendUtf8(out, unit);
    }
}

// The UTF-16 units of UTF-8 text made of whole characters.
template <typename Unit>
void ForEachUnit(const char* text, size_t n, Unit unit) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    for (size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        // The length comes from the lead byte alone. The three bytes that AppendUtf8 makes for a
        // lone surrogate decode back to that single unit, so UTF-16 text survives the round trip
        // unchanged.
        const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        if (i + len > n) break;  // cannot happen with whole characters
        uint32_t cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
        for (size_t k = 1; k < len; k++) cp = cp << 6 | (p[i + k] & 0x3F);
        // Splits the code point into a pair, reversing the sum in AppendUnit.
        if (cp >= 0x10000) {
            unit(0xD800 + ((cp - 0x10000) >> 10));
            unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            unit(cp);
        }
        i += len;
    }
}

}  // namespace

// The byte-order mark is looked for only on the first call and is not passed on. Plain bytes and
// UTF-8 with a mark are handed on as read, and the call returns false once a read yields nothing.
bool NextChunk(TextSource& s, std::string& out) {
    out.clear();
    unsigned char buf[kChunkBytes];
    const size_t n = ReadRaw(s, buf, sizeof buf);
    size_t at = 0;
    if (!s.started) {
        s.started = true;
        if (n >= 2 && buf[0] == 0xFF && buf[1] == 0xFE) {
            s.encoding = TextEncoding::Utf16LE;
            at = 2;
        } else if (n >= 2 && buf[0] == 0xFE && buf[1] == 0xFF) {
            s.encoding = TextEncoding::Utf16BE;
            at = 2;
        } else if (n >= 3 && buf[0] == 0xEF && buf[1] == 0xBB && buf[2] == 0xBF) {
            s.encoding = TextEncoding::Utf8Bom;
            at = 3;
        }
    }
    if (s.encoding == TextEncoding::Bytes || s.encoding == TextEncoding::Utf8Bom) {
        out.append(reinterpret_cast<const char*>(buf) + at, n - at);
        return n > 0;
    }
    // At the end of UTF-16 text, a high surrogate still waiting is written alone. An odd byte left
    // in carry moves to stray so that EndSink can write it back raw.
    if (n == 0) {
        if (s.pendingHigh != 0) AppendUtf8(out, s.pendingHigh);
        s.pendingHigh = 0;
        s.stray = s.carry;
        s.carry = -1;
        return !out.empty();
    }
    const bool little = s.encoding == TextEncoding::Utf16LE;
    for (; at < n; at++) {
        // A unit's two bytes can fall in different reads, so the first byte waits in carry.
        if (s.carry < 0) {
            s.carry = buf[at];
            continue;
        }
        const uint32_t a = static_cast<uint32_t>(s.carry);
        const uint32_t b = buf[at];
        s.carry = -1;
        // Little-endian puts the low byte first: 41 00 gives 0x0041, while in big-endian 00 41
        // gives it.
        AppendUnit(s.pendingHigh, out, little ? (a | b << 8) : (a << 8 | b));
    }
    return true;
}

// The encoding found in the first pass is kept. A mark at the start is met again, so started is
// cleared to have it skipped.
void RestartText(TextSource& s) {
    if (s.file != nullptr) std::rewind(s.file);
    s.memoryAt = 0;
    // Text without a byte-order mark (or taken as UTF-8 from the start) is not looked at again.
    s.started = s.encoding == TextEncoding::Bytes;
    s.carry = -1;
    s.pendingHigh = 0;
    s.stray = -1;
}

// A sink without a file appends to memory. A file sink stops writing after its first failure, so
// error keeps that failure's errno.
void PutRaw(TextSink& sink, const void* data, size_t n) {
    if (sink.file == nullptr) {
        sink.memory->append(static_cast<const char*>(data), n);
    } else if (n > 0 && !sink.failed && std::fwrite(data, 1, n, sink.file) != n) {
        sink.error = errno;
        sink.failed = true;
    }
}

// Called once, before any Put, so the mark comes first.
void StartSink(TextSink& sink) {
    static const unsigned char kUtf8Bom[] = {0xEF, 0xBB, 0xBF};
    static const unsigned char kLeBom[] = {0xFF, 0xFE};
    static const unsigned char kBeBom[] = {0xFE, 0xFF};
    switch (sink.encoding) {
    case TextEncoding::Bytes: break;
    case TextEncoding::Utf8Bom: PutRaw(sink, kUtf8Bom, 3); break;
    case TextEncoding::Utf16LE: PutRaw(sink, kLeBom, 2); break;
    case TextEncoding::Utf16BE: PutRaw(sink, kBeBom, 2); break;
    }
}

// Each UTF-16 unit becomes two bytes in the sink's byte order. A lone surrogate that was read in
// comes out as the same single unit.
void Put(TextSink& sink, const char* text, size_t n) {
    if (sink.encoding == TextEncoding::Bytes || sink.encoding == TextEncoding::Utf8Bom) {
        PutRaw(sink, text, n);
        return;
    }
    const bool little = sink.encoding == TextEncoding::Utf16LE;
    std::string out;
    out.reserve(n * 2);
    ForEachUnit(text, n, [&](uint32_t u) {
        const char lo = static_cast<char>(u & 0xFF);
        const char hi = static_cast<char>(u >> 8);
        out += little ? lo : hi;
        out += little ? hi : lo;
    });
    PutRaw(sink, out.data(), out.size());
}

// Called after the last Put, so the odd byte ends the output as it ended the source.
void EndSink(TextSink& sink, const TextSource& source) {
    if (source.stray >= 0) {
        const unsigned char b = static_cast<unsigned char>(source.stray);
        PutRaw(sink, &b, 1);
    }
}

// A high surrogate left at the end is kept as its own three bytes.
std::string TextFromUtf16(const char16_t* units, size_t n) {
    std::string out;
    uint32_t pendingHigh = 0;
    for (size_t i = 0; i < n; i++) AppendUnit(pendingHigh, out, units[i]);
    if (pendingHigh != 0) AppendUtf8(out, pendingHigh);
    return out;
}

std::u16string Utf16FromText(const std::string& text) {
    std::u16string out;
    ForEachUnit(text.data(), text.size(), [&](uint32_t u) { out += static_cast<char16_t>(u); });
    return out;
}
