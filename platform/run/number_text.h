// SPDX-License-Identifier: MIT
// Doubles as the driver prints and reads them: the shortest text that reads
// back as the same double (std::to_chars), and std::from_chars' syntax. The
// browser's C++ library has neither for floating point, so the same output
// is made there from printf and strtod.
#pragma once

#include <string>

void AppendShortest(std::string& out, double v);
bool ParseDouble(const std::string& text, double* v);

// The printf/strtod way, whatever the library has; for the tests.
void AppendShortestPortable(std::string& out, double v);
bool ParseDoublePortable(const std::string& text, double* v);
