// SPDX-License-Identifier: MIT
// Playing for a hall-of-fame board on the desktop (--board): tickets come
// in the background, each game started with one is a challenge (run/
// challenge.h), and at its game over it is sent; the answer goes into the
// game-over notice, or the title when the notice is already closed.
#include "board_play.h"

#include <SDL.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "challenge.h"
#include "desktop.h"
#include "options.h"
#include "settings.h"
#include "system.h"

#if TOLVENAR_BOARD_LINK
#include "board_link.h"
#endif

namespace {

#if TOLVENAR_BOARD_LINK
// Set only once BoardPlayStart has passed every check; BoardPlayPoll, BoardNoticeText and
// BoardPlayStop do nothing while it is false.
bool on = false;
std::string board;
std::string name;
std::string recordPath;
SDL_Window* window = nullptr;
uint32_t wakeEvent = 0;
// True from asking for a ticket until a ticket answer arrives, so only one request is out at a
// time.
bool ticketAsked = false;
// Keeps the no-ticket line on standard error to one per outage; it is cleared, with a line that
// the board answers again, when a ticket comes.
bool saidNoConnection = false;
// Starts at 0, so the first ticket is asked for on the first poll that wants one.
int64_t retryAtUs = 0;     // after a failed ticket
std::string noticeLine;    // under the game-over notice's text
// Holds the joined text so the pointer BoardNoticeText returns stays valid until its next call.
std::string noticeText;
// The notice's state at the previous poll, used to catch the moment it closes.
bool noticeWasOpen = false;

// 60 000 000 microseconds: a minute between ticket attempts after a failure.
constexpr int64_t kRetryUs = 60'000'000;

// Pushes an event of the registered type so a loop waiting on events wakes and polls the link's
// answers.
void Wake() {
    SDL_Event e{};
    e.type = wakeEvent;
    SDL_PushEvent(&e);
}

// A sentence cut to what the box holds, at a letter's boundary.
std::string Fitted(const std::string& text) {
    constexpr size_t kMost = 90;
    if (text.size() <= kMost) return text;
    // A byte of the form 10xxxxxx continues a UTF-8 character, so stepping back over such bytes
    // lands on a character's first byte and only whole characters are kept: with a three-byte
    // letter at bytes 89 to 91, text[90] continues it, cut becomes 89 and the letter is dropped
    // whole.
    size_t cut = kMost;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) cut--;
    return text.substr(0, cut) + "...";
}

// While the notice is open the line only waits in noticeLine for BoardNoticeText, and
// BoardPlayPoll reports the change; with the notice closed it goes straight into the window title.
void Told(const std::string& line) {
    noticeLine = Fitted(line);
    if (!GameViewNow().noticeOpen) {
        SDL_SetWindowTitle(window, ("Tolvenar: " + noticeLine).c_str());
    }
}

// The whole file as bytes; a file that cannot be opened gives an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Send(const ChallengeGame& game) {
    // A recording not written whole is never sent; the player is told why instead.
    if (!game.whole) {
        std::fprintf(stderr, "tolvenar: the challenge's recording could not be written whole; it is not sent\n");
        Told("명예의 전당: the recording could not be written");
        return;
    }
    // The answer comes back later through BoardLinkTake and is shown by Answered.
    BoardLinkSubmit(name, game.ticket, ReadAll(game.recordPath));
    Told("명예의 전당에 보내는 중...");
}

void Answered(const BoardLinkAnswer& a) {
    if (a.kind == BoardLinkAnswer::Ticket) {
        // Any ticket answer, good or not, lets BoardPlayPoll ask again once the challenge wants a
        // ticket and retryAtUs has passed.
        ticketAsked = false;
        if (a.ticket.ok) {
            ChallengeOfferTicket(a.ticket.seed, a.ticket.ticket);
            if (saidNoConnection) std::fprintf(stderr, "tolvenar: the board %s answers again\n", board.c_str());
            saidNoConnection = false;
            return;
        }
        // A failure holds the next ask back by kRetryUs.
        retryAtUs = ClockNowUs() + kRetryUs;
        if (!saidNoConnection) {
            std::fprintf(stderr, "tolvenar: no ticket from the board (%s); the games are played as usual, "
                                 "not for the board, until it answers\n", a.ticket.error.c_str());
        }
        saidNoConnection = true;
        return;
    }
    const BoardSubmission& s = a.submission;
    std::string line = SubmissionLine(s);
    // Only a submission that was not accepted gets the hint on sending the kept recording again
    // with --submit.
    if (s.outcome != SubmitOutcome::Accepted) {
        line += "; the game is kept in " + recordPath + " (tolvenar --submit " + recordPath + " --board " + board +
                " --name NAME sends it again)";
    }
    std::fprintf(stderr, "tolvenar: %s\n", line.c_str());
    // The short form of the outcome goes to the title or the notice; the full line has already
    // gone to standard error.
    switch (s.outcome) {
    case SubmitOutcome::Accepted:
        Told("명예의 전당 " + std::to_string(s.rank) + "위 (" + std::to_string(s.score) + "점)");
        break;
    case SubmitOutcome::Refused: Told("명예의 전당: " + s.sentence); break;
    case SubmitOutcome::NoConnection: Told("명예의 전당에 보내지 못했습니다 (no connection)"); break;
    }
}
#endif

}  // namespace

bool BoardPlayStart(const Options& options, const GameConfig& game, SDL_Window* w, std::string* error) {
#if TOLVENAR_BOARD_LINK
    // Without --board the desktop plays as usual and the start succeeds.
    if (options.board.empty()) return true;
    if (!BoardUrlValid(options.board, error)) return false;
    // --name wins over Name= from the settings.
    name = !options.name.empty() ? options.name : CurrentSettings().name;
    if (name.empty()) {
        *error = "playing for a board needs your name there: --name NAME, or Name= in [Player] of settings.ini";
        return false;
    }
    const std::string folder = UserDataFolder();
    std::string why;
    if (folder.empty() || !MakeFolders(folder, &why)) {
        *error = "no data folder to keep the challenge's recording in" + (why.empty() ? "" : ": " + why);
        return false;
    }
    // State is set only after every check has passed, so a failed start leaves the module off.
    on = true;
    board = options.board;
    window = w;
    recordPath = folder + "/challenge.replay";
    // SDL_RegisterEvents gives (Uint32)-1 when no event type is left; the link then gets no wake
    // callback.
    wakeEvent = SDL_RegisterEvents(1);
    // recordPath lives at file scope, so the pointer given here stays valid while it is unchanged.
    ChallengeModeStart(game, recordPath.c_str(), "tolvenar");
    BoardLinkStart(board, wakeEvent != static_cast<uint32_t>(-1) ? Wake : nullptr);
    return true;
#else
    (void)game;
    (void)w;
    if (options.board.empty()) return true;
    *error = "this tolvenar was built without the board's HTTP (cpp-httplib); --board is not there";
    return false;
#endif
}

bool BoardPlayPoll() {
#if TOLVENAR_BOARD_LINK
    if (!on) return false;
    // Compared at the end to see whether this poll changed the line.
    const std::string before = noticeLine;
    ChallengeGame game;
    // A finished challenge is sent before the queued answers are read.
    if (ChallengeTakeFinished(&game)) Send(game);
    BoardLinkAnswer a;
    while (BoardLinkTake(&a)) Answered(a);
    // Asks only when the challenge wants a ticket, none is outstanding, and any retry wait has
    // passed.
    if (ChallengeWantsTicket() && !ticketAsked && ClockNowUs() >= retryAtUs) {
        ticketAsked = true;
        BoardLinkAskTicket();
    }
    // The line belongs to the notice of the game that was sent; once that
    // closes, what is still to come goes into the title.
    const bool open = GameViewNow().noticeOpen;
    // Once the notice closes, its line is dropped, so later answers go only to the title.
    if (noticeWasOpen && !open) noticeLine.clear();
    noticeWasOpen = open;
    // For example, an accepted answer arriving while the notice is open changes noticeLine with
    // open true, so the caller redraws the notice through BoardNoticeText.
    return noticeLine != before && open;
#else
    return false;
#endif
}

const char* BoardNoticeText(const char* gameText) {
#if TOLVENAR_BOARD_LINK
    // When off, or with nothing to add, the game's own text passes through unchanged.
    if (!on || noticeLine.empty()) return gameText;
    noticeText = std::string(gameText) + "  " + noticeLine;
    return noticeText.c_str();
#else
    return gameText;
#endif
}

void BoardPlayStop() {
#if TOLVENAR_BOARD_LINK
    if (!on) return;
    ChallengeModeStop();
    if (BoardLinkBusy()) std::fprintf(stderr, "tolvenar: waiting for the board's answer before closing\n");
    // After the link stops, only submission answers still queued are shown; ticket answers left
    // over are dropped.
    BoardLinkStop();
    BoardLinkAnswer a;
    while (BoardLinkTake(&a)) {
        if (a.kind == BoardLinkAnswer::Submission) Answered(a);
    }
    on = false;
#endif
}

int SubmitCommand(const Options& options) {
#if TOLVENAR_BOARD_LINK
    return SubmitFromCommandLine(options.submitPath, options.board, options.name, "tolvenar", stdout, stderr);
#else
    (void)options;
    std::fprintf(stderr, "tolvenar: this tolvenar was built without the board's HTTP (cpp-httplib); --submit is not there\n");
    return 2;
#endif
}
