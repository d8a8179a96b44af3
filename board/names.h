// SPDX-License-Identifier: MIT
// Players' names on the board: 1 to 16 characters after trimming the spaces
// at both ends; letters (Latin, Greek, Cyrillic, Hangul), digits, spaces and
// - _ . only. Everything else is refused, so no name can carry markup, a
// control character or text that reads the other way.
#pragma once

#include <string>
#include <string_view>

constexpr int kMaxNameChars = 16;

// The trimmed name, or false with the reason.
bool CheckName(std::string_view raw, std::string* name, std::string* why);

// For HTML text and attribute values.
std::string HtmlEscape(std::string_view text);
