// SPDX-License-Identifier: MIT
// Talking to a hall-of-fame board (tolvenar-board): a ticket for a challenge
// game, and the submission of its recording. The HTTP is the system's (one
// file per system: cpp-httplib on Linux, WinHTTP on Windows); what is asked
// and what the answers mean is here, once. Nothing here is called unless the
// player named a board.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// ---- the system's HTTP (http_*.cpp) ----
struct HttpAnswer {
    int status = 0;     // 0: no answer came (error says why)
    std::string body;
    std::string error;
};
// `url` is absolute (http:// or https://); `body` non-empty is sent as JSON
// with POST. Bounded by a few seconds to connect and a minute to answer.
HttpAnswer HttpRequest(const std::string& url, const std::string& body);

// ---- the board ----
// "http://host:port" or with a path; false with a sentence when it is none.
bool BoardUrlValid(const std::string& url, std::string* why);

struct BoardTicket {
    bool ok = false;
    bool noConnection = false;
    uint32_t seed = 0;
    std::string ticket;
    int64_t startBy = 0;  // Unix seconds: the last moment to start a game on it
    std::string error;    // a sentence
};
BoardTicket BoardFetchTicket(const std::string& board);
// When a game may still start on a ticket good for `lifetime` seconds from
// `fetched`: while time is left for the longest game the board takes (an
// hour) and its submission; a board with short tickets keeps a quarter back.
int64_t TicketStartBy(int64_t fetched, int64_t lifetime);

enum class SubmitOutcome { Accepted, Refused, NoConnection };
struct BoardSubmission {
    SubmitOutcome outcome = SubmitOutcome::NoConnection;
    int64_t rank = 0;
    int64_t score = 0;
    int64_t stage = 0;
    std::string sentence;  // the board's own when refused; why, without a connection
};
BoardSubmission BoardSubmit(const std::string& board, const std::string& name, const std::string& ticket,
                            const std::string& recording);
// What the player is told of it, in one line.
std::string SubmissionLine(const BoardSubmission& s);

// `tolvenar --submit RECORDING --board URL --name NAME`: the ticket is read
// from the file beside the recording (run/challenge.h). Exit code: 0
// accepted, 1 refused (the board's sentence said), 2 bad arguments or files,
// 3 no connection.
int SubmitFromCommandLine(const std::string& recording, const std::string& board, const std::string& name,
                          const char* program, std::FILE* out, std::FILE* err);

// ---- in the background, for a game loop ----
// One thread does the requests in turn; the loop takes the answers. `wake`
// (may be null) is called from that thread when an answer is ready.
void BoardLinkStart(const std::string& board, void (*wake)());
// Waits up to `waitMs` for a submission under way (the player's score),
// then stops; false when the wait ran out and the request was left behind.
bool BoardLinkStop(int64_t waitMs);
void BoardLinkAskTicket();
void BoardLinkSubmit(const std::string& name, const std::string& ticket, const std::string& recording);

struct BoardLinkAnswer {
    enum Kind { Ticket, Submission } kind = Ticket;
    BoardTicket ticket;
    BoardSubmission submission;
};
bool BoardLinkTake(BoardLinkAnswer* answer);
