// SPDX-License-Identifier: MIT
// A driver script run in this process, through the driver's own backend and
// command runner (the code tolvenar-headless runs), with what it would print:
// the rule tables need no process per case. Keep tolvenar-headless itself
// for what only a process shows (exit codes of failed output, arguments,
// files left behind).
#pragma once

#include <cstdint>
#include <sstream>
#include <string>

#include "commands.h"
#include "driver_game.h"
#include "headless_run.h"

// As `tolvenar-headless --seed SEED --data-dir DATA SCRIPT`; without DATA,
// a fresh folder.
inline HeadlessRun RunInProcess(const std::string& script, uint32_t seed = 1, const std::string& data = "") {
    TempDir work;
    DriverConfig config;
    config.haveSeed = true;
    config.seed = seed;
    config.dataDir = data.empty() ? work.path + "/data" : data;
    StartDriverGame(config);
    std::string out;
    std::string error;
    HeadlessRun run;
    run.exitCode = RunScriptText(script, &out, &error);
    if (!error.empty()) run.errors = "tolvenar-headless: " + error + "\n";
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) run.lines.push_back(line);
    return run;
}
