// SPDX-License-Identifier: MIT
// The platform services for the headless backend.
#include <cstdio>
#include <ctime>

#include "game.h"
#include "clock.h"
#include "driver_game.h"
#include "platform.h"
#include "score_store.h"
#include "timers.h"

namespace {

HeadlessConfig config;
std::string events;
int eventCount = 0;
int64_t eventsDropped = 0;
int64_t repaints = 0;
int memoryScore = 0;  // the best score when there is no data folder

// Events are kept in one buffer reserved up front, so recording them during
// a tick allocates nothing. A script that never asks for them keeps the
// first HEADLESS_MAX_EVENTS and a count of the rest.
void Record(const char* json) {
    if (eventCount >= HEADLESS_MAX_EVENTS) {
        eventsDropped++;
        return;
    }
    if (!events.empty()) events += ',';
    events += json;
    eventCount++;
}

void AppendEscaped(std::string& out, const char* text) {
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

}  // namespace

void HeadlessInit(const HeadlessConfig& c) {
    config = c;
    events.clear();
    events.reserve(1 << 16);
    eventCount = 0;
    eventsDropped = 0;
    repaints = 0;
    memoryScore = 0;
    GameClockStart(0);
}

int64_t HeadlessTicks() {
    return GameClockPeriod();
}

void HeadlessTick() {
    HeadlessStep(1);
}

void HeadlessStep(int64_t periods) {
    GameClockStepTo(GameClockPeriod() + periods);
}

std::string HeadlessTakeEvents() {
    std::string out = "[" + events;
    if (eventsDropped > 0) {
        out += eventCount > 0 ? "," : "";
        out += "{\"event\":\"dropped\",\"count\":" + std::to_string(eventsDropped) + "}";
    }
    out += "]";
    events.clear();
    eventCount = 0;
    eventsDropped = 0;
    return out;
}


int64_t HeadlessRepaints() {
    return repaints;
}

void ArmTimer(int id, uint32_t periodMs) {
    const uint32_t period = TimersArm(id, periodMs);
    char buf[80];
    std::snprintf(buf, sizeof buf, "{\"event\":\"timer\",\"id\":%d,\"period\":%u}", id, period);
    Record(buf);
}

void StopTimer(int id) {
    TimersStop(id);
    char buf[48];
    std::snprintf(buf, sizeof buf, "{\"event\":\"stopTimer\",\"id\":%d}", id);
    Record(buf);
}

void RequestRepaint() {
    repaints++;
}

void PlayEffectSound(int waveId) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "{\"event\":\"sound\",\"id\":%d}", waveId);
    Record(buf);
}

int StartMusic() {
    return 1;  // no sound device here
}

void ShowNotice(const char* text, const char* caption) {
    std::string json = "{\"event\":\"notice\",\"text\":\"";
    AppendEscaped(json, text);
    json += "\",\"caption\":\"";
    AppendEscaped(json, caption);
    json += "\"}";
    Record(json.c_str());
}

// Without a data folder the score lives and dies with the run: a test or a
// bug report never touches the player's own file.
int LoadHighScore() {
    return config.dataDir.empty() ? memoryScore : LoadScoreTelling(config.dataDir);
}

void SaveHighScore(int value) {
    if (config.dataDir.empty()) {
        if (value > memoryScore) memoryScore = value;
        char buf[64];
        std::snprintf(buf, sizeof buf, "{\"event\":\"save\",\"value\":%d}", memoryScore);
        Record(buf);
        return;
    }
    const SaveResult r = SaveScoreTelling(config.dataDir, value);
    char buf[96];
    if (r.ok) {
        std::snprintf(buf, sizeof buf, "{\"event\":\"save\",\"value\":%d}", r.written);
    } else {
        std::snprintf(buf, sizeof buf, "{\"event\":\"save\",\"value\":%d,\"ok\":false}", value);
    }
    Record(buf);
}

uint32_t StartupSeed() {
    return config.haveSeed ? config.seed : static_cast<uint32_t>(std::time(nullptr));
}
