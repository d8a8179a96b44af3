// SPDX-License-Identifier: MIT
#include "event_log.h"

#include <cstdint>
#include <cstdio>

namespace {
std::string events;
int count = 0;
int64_t dropped = 0;
}  // namespace

void EventLogClear() {
    events.clear();
    // Asks for at least 64 KiB of room after each clear, so the first adds of a run need no
    // allocation.
    events.reserve(1 << 16);
    count = 0;
    dropped = 0;
}

// A script that never asks for them keeps the first EVENT_LOG_MAX and a
// count of the rest.
void EventLogAdd(const char* json) {
    if (count >= EVENT_LOG_MAX) {
        // Once the cap is reached, each further event only raises the count that EventLogTake
        // reports.
        dropped++;
        return;
    }
    if (!events.empty()) events += ',';
    events += json;
    count++;
}

std::string EventLogTake() {
    std::string out = "[" + events;
    if (dropped > 0) {
        out += count > 0 ? "," : "";
        out += "{\"event\":\"dropped\",\"count\":" + std::to_string(dropped) + "}";
    }
    out += "]";
    events.clear();
    count = 0;
    dropped = 0;
    return out;
}

void AppendJsonEscaped(std::string& out, const char* text) {
    for (const char* p = text; *p != '\0'; p++) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
}
