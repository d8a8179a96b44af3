// SPDX-License-Identifier: MIT
// The text of the game's INI files (HighScore.ini, settings.ini) and of the
// browser's stored score, in whichever encoding it comes: plain bytes (ASCII,
// UTF-8), UTF-8 with a byte-order mark, or UTF-16 with one, as Windows'
// profile functions write it. It is read as UTF-8 and written back in its own
// encoding, so every byte that was not changed comes back as it was, a lone
// UTF-16 surrogate and an odd last byte included.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

enum class TextEncoding { Bytes, Utf8Bom, Utf16LE, Utf16BE };

// A file read in chunks, or text already in memory, handed on as UTF-8.
struct TextSource {
    FILE* file = nullptr;                 // the file, or
    const std::string* memory = nullptr;  // text already in memory
    size_t memoryAt = 0;
    bool started = false;  // the byte-order mark looked for (set it for text already UTF-8)
    bool failed = false;
    int error = 0;  // errno of a failed read
    TextEncoding encoding = TextEncoding::Bytes;
    int carry = -1;            // the first byte of a UTF-16 unit split between reads
    uint32_t pendingHigh = 0;  // a high surrogate waiting for its partner
    int stray = -1;            // an odd last byte of a UTF-16 file, kept as it was
};

// The next piece of the text, as UTF-8, whole characters only; false at the
// end. The encoding is known after the first call.
bool NextChunk(TextSource& source, std::string& out);
// Back to the start of the text, for a second pass over it.
void RestartText(TextSource& source);

// Text written back in an encoding, to a file or to memory.
struct TextSink {
    FILE* file = nullptr;           // the file, or
    std::string* memory = nullptr;  // text kept in memory
    TextEncoding encoding = TextEncoding::Bytes;
    bool failed = false;
    int error = 0;  // errno of the first failed write
};

// The byte-order mark, if the encoding has one.
void StartSink(TextSink& sink);
// `text` is UTF-8 made of whole characters (from NextChunk, or ASCII).
void Put(TextSink& sink, const char* text, size_t n);
// Bytes as they are, whatever the encoding.
void PutRaw(TextSink& sink, const void* data, size_t n);
// What the source had after its text (an odd last byte).
void EndSink(TextSink& sink, const TextSource& source);

// UTF-16 code units (a JavaScript string) and UTF-8, both ways and lossless:
// a NUL stays a NUL, a lone surrogate becomes three bytes of its own.
std::string TextFromUtf16(const char16_t* units, size_t n);
std::u16string Utf16FromText(const std::string& text);
