// SPDX-License-Identifier: MIT
// UTF-8, the game's own text, to and from the UTF-16 of the Windows (W)
// functions, and the system's words for an error.
#pragma once

#include <string>

std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& wide);

// The system's message for an error code from GetLastError(), in UTF-8,
// without the trailing full stop and line break.
std::string SystemMessage(unsigned long error);
