// The platform services for the headless backend.
#include <cstdio>
#include <ctime>

#include "game.h"
#include "game_clock.h"
#include "headless.h"
#include "platform.h"
#include "score_store.h"
#include "system.h"
#include "timers.h"

namespace {

// Copied by HeadlessInit; read by the score and seed services below.
HeadlessConfig config;
// JSON objects joined by commas without brackets; HeadlessTakeEvents adds the brackets.
std::string events;
int64_t repaints = 0;

// Events are kept in one buffer reserved up front, so recording them during
// a tick allocates nothing.
void Record(const char* json) {
    // A comma goes only between entries: two records give {a},{b}, and the take returns [{a},{b}].
    if (!events.empty()) events += ',';
    events += json;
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

// Without --data-dir the player's own data folder is used.
std::string DataDir() {
    return config.dataDir.empty() ? UserDataFolder() : config.dataDir;
}

}  // namespace

void HeadlessInit(const HeadlessConfig& c) {
    config = c;
    events.clear();
    events.reserve(1 << 16);
    repaints = 0;
    // The virtual clock starts at period 0, which HeadlessTicks reports.
    GameClockStart(0);
}

int64_t HeadlessTicks() {
    return GameClockPeriod();
}

void HeadlessTick() {
    HeadlessStep(1);
}

void HeadlessStep(int64_t periods) {
    // One jump: at period 10, HeadlessStep(5) steps straight to 15 as a stall does, where five
    // HeadlessTick calls would step period by period.
    GameClockStepTo(GameClockPeriod() + periods);
}

// The buffer is cleared, so each take holds only the newer events; with none recorded it returns
// "[]".
std::string HeadlessTakeEvents() {
    std::string out = "[" + events + "]";
    events.clear();
    return out;
}


int64_t HeadlessRepaints() {
    return repaints;
}

void ArmTimer(int id, uint32_t periodMs) {
    // The event records the period that TimersArm returns, not the periodMs that was asked for.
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

// For a replay the best score starts at 0.
int LoadHighScore() {
    return config.noScoreFile ? 0 : LoadScoreTelling(DataDir());
}

void SaveHighScore(int value) {
    // A replay still records the save, marked as not written, so its events show it.
    if (config.noScoreFile) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "{\"event\":\"save\",\"value\":%d,\"written\":false}", value);
        Record(buf);
        return;
    }
    const SaveResult r = SaveScoreTelling(DataDir(), value);
    char buf[96];
    // On success the event reports r.written, the value the store wrote, which can differ from
    // `value`.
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
