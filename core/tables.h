// SPDX-License-Identifier: MIT
// The only values of sine, cosine and power the game ever needs: the barrel
// and the balls turn by whole degrees from 0 to 90, and the stage bands are
// fixed. A table of exact bits gives them the same on every machine, where
// the C libraries differ in the last bit.
#pragma once

#include <cstdint>

constexpr int MAX_DEGREES = 90;
extern const double SIN_DEGREES[MAX_DEGREES + 1];
extern const double COS_DEGREES[MAX_DEGREES + 1];

// The score bands of the stages: band b is stage b + 1 and runs from edge b
// up to edge b + 1. The last one goes past the largest score there is
// (INT32_MAX).
constexpr int STAGE_BANDS = 53;
extern const int64_t BAND_EDGE[STAGE_BANDS + 1];
