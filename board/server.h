// SPDX-License-Identifier: MIT
// The board's HTTP face: the API, the hall-of-fame page and the web game.
#pragma once

#include <cstdint>
#include <string>

#include "verify.h"

struct BoardConfig {
    std::string host = "127.0.0.1";
    int port = 8080;  // 0: any free port, printed at start
    std::string database;
    std::string site;     // the browser build, served at /play/; empty: none
    std::string program;  // this program, started again as the verifiers
    int verifiers = 1;
    int queue = 16;  // recordings waiting for a verifier, beyond those in one
    int64_t submissionsPerHour = 30;  // per address
    int64_t ticketsPerHour = 60;      // per address
    int64_t ticketSeconds = 24 * 60 * 60;  // a ticket's life; shorter only for tests
    VerifyLimits limits;
};

// Serves until SIGINT or SIGTERM; returns the exit code.
int RunBoard(const BoardConfig& config);
