// SPDX-License-Identifier: MIT
// Sine, cosine and power for flight paths and stage bands. The C libraries of
// Linux, Windows and the browser differ in the last bit of these, and a
// truncated flight step or band limit can flip on that bit; ours give the
// double nearest the true value, the same bits on every machine.
#pragma once

#include <cstdint>

double Sin(double x);
double Cos(double x);
double Pow(double x, double y);

// A double's bits, and back.
uint64_t Bits(double x);
double FromBits(uint64_t u);
