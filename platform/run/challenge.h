// SPDX-License-Identifier: MIT
// Challenge games: games played for a hall-of-fame board. A board takes a
// game only as a recording that starts from the program's start-up state,
// seeded with its ticket's seed, whose first input is the Enter that starts
// the game and which ends at the game over. A player in the middle of a
// session (the cannon moved, balls in flight, a best score) gets exactly
// that: the Enter that starts a game while a ticket waits creates the game
// again with the ticket's seed and the best score so far (the cannon is back
// where it starts), starts the recording there, and then takes the Enter.
// The recording ends with the step that opens the game-over notice.
//
// Every front end plays challenges through here: it creates its game, turns
// challenges on with the same configuration, passes keys to ChallengeKey()
// in place of GameKey(), hands over tickets as its network brings them, and
// takes each finished game to submit. The network itself is the backend's.
#pragma once

#include <cstdint>
#include <string>

#include "platform.h"

// From now on an Enter that starts a game while a ticket waits starts a
// challenge: the game is created again from `config` (the backend's own, its
// outputs and observer included) and recorded into `recordPath`, replacing
// the file there. `program` starts the messages of the recording.
void ChallengeModeStart(const GameConfig& config, const char* recordPath, const char* program);
// Ends the mode; a challenge in play keeps its recording to here (not a
// finished game). Call before GameDestroy().
void ChallengeModeStop();
bool ChallengeModeOn();

// A ticket for the next game; replaces one that waits. `startBy` is the
// last moment a game may start on it (Unix seconds, the system's clock; 0:
// no end): a board's ticket expires, and a game started late would be
// refused after it was played. The backend fetches the next when
// ChallengeWantsTicket() says so.
void ChallengeOfferTicket(uint32_t seed, const std::string& ticket, int64_t startBy = 0);
// A ticket waits that a game may still start on.
bool ChallengeTicketWaiting();
// Drops a waiting ticket whose time to start a game has passed; true when it
// did (the backend then fetches a fresh one). An Enter never starts a
// challenge on such a ticket either way.
bool ChallengeDropStaleTicket();
// Challenges are on and no ticket waits (one is fetched while a challenge is
// played, for the game after it).
bool ChallengeWantsTicket();

// In place of GameKey() (the same answer).
bool ChallengeKey(int64_t nowUs, const KeyEvent& event);
// A challenge is being played (its recording runs).
bool ChallengePlaying();

// A challenge played to its game over, taken once.
struct ChallengeGame {
    uint32_t seed = 0;
    std::string ticket;
    std::string recordPath;
    bool whole = false;  // the recording was written whole
    int32_t score = 0;   // as the game ended; the board replays it for its own
};
bool ChallengeTakeFinished(ChallengeGame* game);

// The file beside a challenge's recording that holds its ticket, so that it
// can be submitted later (`tolvenar --submit`).
std::string ChallengeTicketPath(const std::string& recordPath);
// Writes `ticket` beside the recording at recordPath; false if it cannot.
bool ChallengeWriteTicket(const std::string& recordPath, const std::string& ticket);
