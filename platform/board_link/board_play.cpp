// SPDX-License-Identifier: MIT
#include "board_play.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

#include "board_link.h"
#include "challenge.h"

namespace {

// Gates every public function but BoardPlayStart: none acts until a start has succeeded, and
// BoardPlayStop sets it back to false.
bool on = false;
std::string board;
std::string name;
std::string dataFolder;
std::string recordPath;
BoardPlayHooks hooks;
// The game being sent, until its answer: kept apart if the program closes
// first, since the next challenge replaces recordPath.
bool sending = false;
std::string sentRecording;
std::string sentTicket;
// Set when a ticket is queued and cleared only by that ticket's answer, so at most one ticket
// request is outstanding.
bool ticketAsked = false;
// Makes the no-ticket message print once per outage, and the "answers again" line print only after
// one.
bool saidNoConnection = false;
// Zero until a ticket fails, so the first poll may ask at once; after a failure the next ask waits
// 60 s on the program's clock.
int64_t retryAtUs = 0;     // after a failed ticket
std::string noticeLine;    // under the game-over notice's text
std::string noticeText;
bool noticeWasOpen = false;

constexpr int64_t kRetryUs = 60'000'000;
// How long closing waits for the board's answer to a game sent.
constexpr int64_t kCloseWaitMs = 5000;

// A sentence cut to what the box holds, at a letter's boundary.
std::string Fitted(const std::string& text) {
    constexpr size_t kMost = 90;
    if (text.size() <= kMost) return text;
    size_t cut = kMost;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) cut--;
    return text.substr(0, cut) + "...";
}

void Told(const std::string& line) {
    noticeLine = Fitted(line);
    // While the notice is open, the line reaches the player through BoardNoticeText; only when the
    // notice is closed does it go into the title.
    if (!GameViewNow().noticeOpen) {
        if (hooks.setTitle != nullptr) hooks.setTitle("Tolvenar: " + noticeLine);
    }
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Send(const ChallengeGame& game) {
    // A recording not written whole is never submitted; the player is told so instead.
    if (!game.whole) {
        std::fprintf(stderr, "tolvenar: the challenge's recording could not be written whole; it is not sent\n");
        Told("명예의 전당: the recording could not be written");
        return;
    }
    sending = true;
    sentRecording = ReadAll(game.recordPath);
    sentTicket = game.ticket;
    BoardLinkSubmit(name, sentTicket, sentRecording);
    Told("명예의 전당에 보내는 중...");
}

void Answered(const BoardLinkAnswer& a) {
    if (a.kind == BoardLinkAnswer::Ticket) {
        // Any ticket answer, good or not, allows the next request; a failed one also waits until
        // retryAtUs.
        ticketAsked = false;
        if (a.ticket.ok) {
            ChallengeOfferTicket(a.ticket.seed, a.ticket.ticket, a.ticket.startBy);
            if (saidNoConnection) std::fprintf(stderr, "tolvenar: the board %s answers again\n", board.c_str());
            saidNoConnection = false;
            return;
        }
        retryAtUs = hooks.nowUs() + kRetryUs;
        if (!saidNoConnection) {
            std::fprintf(stderr, "tolvenar: no ticket from the board (%s); the games are played as usual, "
                                 "not for the board, until it answers\n", a.ticket.error.c_str());
        }
        saidNoConnection = true;
        return;
    }
    sending = false;
    const BoardSubmission& s = a.submission;
    std::string line = SubmissionLine(s);
    // Any outcome but Accepted adds where the game lies and the command line that sends it again.
    if (s.outcome != SubmitOutcome::Accepted) {
        line += "; the game is kept in " + recordPath + " (tolvenar --submit " + recordPath + " --board " + board +
                " --name NAME sends it again)";
    }
    std::fprintf(stderr, "tolvenar: %s\n", line.c_str());
    switch (s.outcome) {
    case SubmitOutcome::Accepted:
        Told("명예의 전당 " + std::to_string(s.rank) + "위 (" + std::to_string(s.score) + "점)");
        break;
    case SubmitOutcome::Refused: Told("명예의 전당: " + s.sentence); break;
    case SubmitOutcome::NoConnection: Told("명예의 전당에 보내지 못했습니다 (no connection)"); break;
    }
}

bool WriteFile(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && written;
}

// The game whose answer did not come before closing, kept under a name of
// its own for `tolvenar --submit`; the path, or empty.
std::string KeepUnsent() {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    // Named by local time to the second in the data folder. The ticket is written beside it, so
    // --submit on that path finds it.
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    const std::string path = dataFolder + "/unsent-" + stamp + ".replay";
    if (!WriteFile(path, sentRecording) || !ChallengeWriteTicket(path, sentTicket)) return "";
    return path;
}

}  // namespace

bool BoardPlayStart(const std::string& url, const std::string& playerName, const std::string& folder,
                    const GameConfig& game, const BoardPlayHooks& h, std::string* error) {
    if (!BoardUrlValid(url, error)) return false;
    if (playerName.empty()) {
        *error = "playing for a board needs your name there: --name NAME, or Name= in [Player] of settings.ini";
        return false;
    }
    if (folder.empty()) {
        *error = "no data folder to keep the challenge's recording in";
        return false;
    }
    on = true;
    board = url;
    name = playerName;
    hooks = h;
    dataFolder = folder;
    recordPath = dataFolder + "/challenge.replay";
    ChallengeModeStart(game, recordPath.c_str(), "tolvenar");
    BoardLinkStart(board, hooks.wake);
    return true;
}

bool BoardPlayPoll() {
    if (!on) return false;
    const std::string before = noticeLine;
    ChallengeGame game;
    if (ChallengeTakeFinished(&game)) Send(game);
    BoardLinkAnswer a;
    while (BoardLinkTake(&a)) Answered(a);
    // A game left open for a day: a fresh ticket before the next Enter.
    ChallengeDropStaleTicket();
    // A ticket is asked for only when the challenge wants one, none is outstanding and any retry
    // wait has passed.
    if (ChallengeWantsTicket() && !ticketAsked && hooks.nowUs() >= retryAtUs) {
        ticketAsked = true;
        BoardLinkAskTicket();
    }
    // The line belongs to the notice of the game that was sent; once that
    // closes, what is still to come goes into the title.
    const bool open = GameViewNow().noticeOpen;
    // Clearing the line when the notice closes keeps one game's answer out of the next game's
    // notice.
    if (noticeWasOpen && !open) noticeLine.clear();
    noticeWasOpen = open;
    // True only for a change seen while the notice is open, so the caller redraws it; a line that
    // went to the title gives false.
    return noticeLine != before && open;
}

const char* BoardNoticeText(const char* gameText) {
    if (!on || noticeLine.empty()) return gameText;
    // The pointer returned is into noticeText and stays valid only until the next call.
    noticeText = std::string(gameText) + "  " + noticeLine;
    return noticeText.c_str();
}

void BoardPlayStop() {
    if (!on) return;
    ChallengeModeStop();
    if (sending) std::fprintf(stderr, "tolvenar: waiting for the board's answer before closing\n");
    // When the wait runs out with a game still being sent, a copy is kept. If that copy cannot be
    // written, the message points to recordPath instead.
    if (!BoardLinkStop(kCloseWaitMs) && sending) {
        const std::string kept = KeepUnsent();
        const std::string path = kept.empty() ? recordPath : kept;
        std::fprintf(stderr,
                     "tolvenar: the board did not answer within %d s; the game is kept in %s, to send later with "
                     "tolvenar --submit %s --board %s --name NAME\n",
                     static_cast<int>(kCloseWaitMs / 1000), path.c_str(), path.c_str(), board.c_str());
    }
    BoardLinkAnswer a;
    // Answers that arrived in time are still shown. Ticket answers are dropped, as no game will
    // start on them.
    while (BoardLinkTake(&a)) {
        if (a.kind == BoardLinkAnswer::Submission) Answered(a);
    }
    on = false;
}
