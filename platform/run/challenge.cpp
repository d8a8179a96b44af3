// SPDX-License-Identifier: MIT
#include "challenge.h"

#include <cstdio>
#include <ctime>

#include "drive.h"
#include "replay.h"

namespace {

bool on = false;
GameConfig base;
std::string path;
std::string programName;

bool haveTicket = false;
uint32_t ticketSeed = 0;
std::string ticketText;
int64_t ticketStartBy = 0;

bool playing = false;
bool ending = false;  // the notice opened in this step
ChallengeGame current;
bool finished = false;
ChallengeGame done;

void Finish() {
    GameStateView s;
    GameReadState(&s);
    current.score = s.game->score;
    current.whole = RecordFinish();
    done = current;
    finished = true;
    playing = ending = false;
}

void NoticeOpened(void*, const char*, const char*) {
    // The step goes on after the notice opens (its observers, the
    // recording's digest line): the recording ends after it.
    if (playing) ending = true;
}

// Told after the recorder (added before this), so its digest line for the
// step comes before the end.
void Stepped(void*, int64_t, int64_t) {
    if (playing && ending) Finish();
}

const GameObserver kWatch = [] {
    GameObserver o;
    o.noticeOpened = NoticeOpened;
    o.stepped = Stepped;
    return o;
}();

bool StartChallenge(int64_t nowUs) {
    GameConfig config = base;
    config.nowUs = nowUs;
    config.seed = ticketSeed;
    config.storedBest = GameViewNow().bestScore;
    config.language = GameViewNow().language;
    const PlayerRequests asked = GameViewNow().requests;
    // A front end that records every game (the browser) ends that one here.
    if (Recording()) RecordFinish();
    GameDestroy();
    GameCreate(config);
    CarryRequests(asked);
    std::string error;
    if (!RecordStart(path.c_str(), programName.c_str(), &error)) {
        std::fprintf(stderr, "%s: %s; this game is played, not recorded for the board\n", programName.c_str(),
                     error.c_str());
        return false;
    }
    AddObserver(&kWatch);
    current = ChallengeGame{};
    current.seed = ticketSeed;
    current.ticket = ticketText;
    current.recordPath = path;
    if (!ticketText.empty()) {
        if (!ChallengeWriteTicket(path, ticketText)) {
            std::fprintf(stderr, "%s: cannot write %s; the game can be submitted only now\n", programName.c_str(),
                         ChallengeTicketPath(path).c_str());
        }
    }
    playing = true;
    ending = false;
    return true;
}

// The wall clock, not the program's: a computer that slept through the
// night has still used up the ticket's hours.
bool TicketStale() {
    return ticketStartBy != 0 && static_cast<int64_t>(std::time(nullptr)) >= ticketStartBy;
}

}  // namespace

void ChallengeModeStart(const GameConfig& config, const char* recordPath, const char* program) {
    on = true;
    base = config;
    path = recordPath;
    programName = program;
    haveTicket = false;
    playing = false;
    finished = false;
}

void ChallengeModeStop() {
    if (playing) {
        RemoveObserver(&kWatch);
        RecordFinish();
    }
    on = false;
    playing = false;
    haveTicket = false;
}

bool ChallengeModeOn() {
    return on;
}

void ChallengeOfferTicket(uint32_t seed, const std::string& ticket, int64_t startBy) {
    haveTicket = true;
    ticketSeed = seed;
    ticketText = ticket;
    ticketStartBy = startBy;
}

bool ChallengeTicketWaiting() {
    return on && haveTicket && !TicketStale();
}

bool ChallengeDropStaleTicket() {
    if (!on || !haveTicket || !TicketStale()) return false;
    haveTicket = false;
    return true;
}

bool ChallengeWantsTicket() {
    return on && !haveTicket;
}

bool ChallengeKey(int64_t nowUs, const KeyEvent& event) {
    if (on && haveTicket && KeyStartsGame(event)) {
        // Used, whether or not it could be recorded; too late, an ordinary game.
        haveTicket = false;
        if (!TicketStale()) StartChallenge(nowUs);
    }
    return GameKey(nowUs, event);
}

bool ChallengePlaying() {
    return playing;
}

bool ChallengeTakeFinished(ChallengeGame* game) {
    if (!finished) return false;
    finished = false;
    *game = done;
    return true;
}

std::string ChallengeTicketPath(const std::string& recordPath) {
    return recordPath + ".ticket";
}

bool ChallengeWriteTicket(const std::string& recordPath, const std::string& ticket) {
    std::FILE* f = std::fopen(ChallengeTicketPath(recordPath).c_str(), "wb");
    if (f == nullptr) return false;
    const bool written = std::fprintf(f, "%s\n", ticket.c_str()) >= 0;
    return std::fclose(f) == 0 && written;
}
