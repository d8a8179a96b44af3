// SPDX-License-Identifier: MIT
// The smallest backend: written against platform.h alone, with the score
// store beside it and the event log of the run layer for what it would show
// or play. Its clock is virtual (the driver's commands step it), and its
// notice closes on a press, as the driver's scripts say.
#include "driver_game.h"

#include <cstdio>
#include <ctime>

#include "event_log.h"
#include "platform.h"
#include "score_store.h"

namespace {

DriverConfig driver;
int32_t memoryScore = 0;  // the best score when there is no data folder

void Sound(int waveId) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "{\"event\":\"sound\",\"id\":%d}", waveId);
    EventLogAdd(buf);
}

// Without a data folder the score lives and dies with the run: a test or a
// bug report never touches the player's own file.
void Save(int32_t value) {
    char buf[96];
    if (driver.dataDir.empty()) {
        if (value > memoryScore) memoryScore = value;
        std::snprintf(buf, sizeof buf, "{\"event\":\"save\",\"value\":%d}", memoryScore);
    } else {
        const SaveResult r = SaveScoreTelling(driver.dataDir, value);
        if (r.ok) {
            std::snprintf(buf, sizeof buf, "{\"event\":\"save\",\"value\":%d}", r.written);
        } else {
            std::snprintf(buf, sizeof buf, "{\"event\":\"save\",\"value\":%d,\"ok\":false}", value);
        }
    }
    EventLogAdd(buf);
}

void TimerArmed(void*, int id, uint32_t period) {
    char buf[80];
    std::snprintf(buf, sizeof buf, "{\"event\":\"timer\",\"id\":%d,\"period\":%u}", id, period);
    EventLogAdd(buf);
}

void TimerStopped(void*, int id) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "{\"event\":\"stopTimer\",\"id\":%d}", id);
    EventLogAdd(buf);
}

void NoticeOpened(void*, const char* text, const char* caption) {
    std::string json = "{\"event\":\"notice\",\"text\":\"";
    AppendJsonEscaped(json, text);
    json += "\",\"caption\":\"";
    AppendJsonEscaped(json, caption);
    json += "\"}";
    EventLogAdd(json.c_str());
}

const GameObserver kEvents = [] {
    GameObserver o;
    o.timerArmed = TimerArmed;
    o.timerStopped = TimerStopped;
    o.noticeOpened = NoticeOpened;
    return o;
}();

}  // namespace

void StartDriverGame(const DriverConfig& config) {
    driver = config;
    memoryScore = 0;
    EventLogClear();
    GameConfig game;
    game.nowUs = 0;
    game.seed = config.haveSeed ? config.seed : static_cast<uint32_t>(std::time(nullptr));
    game.storedBest = config.dataDir.empty() ? memoryScore : LoadScoreTelling(config.dataDir);
    game.outputs.playEffect = Sound;
    game.outputs.saveBest = Save;
    game.observer = &kEvents;
    game.noticeClosesOnPress = true;
    game.language = config.language;
    GameCreate(game);
}
