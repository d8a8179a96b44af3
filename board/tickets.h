// SPDX-License-Identifier: MIT
// Tickets: the right to submit one game, played on the seed the board chose.
// A ticket is a plain string signed with HMAC-SHA-256 under the board's
// secret (kept in the database, so every instance shares it):
//
//   1.<nonce>.<seed>.<issued>.<day>.<signature>
//
// nonce: 32 hex digits, the ticket's identity (one entry per nonce);
// issued: Unix seconds; day: "all", or the UTC date of a daily ticket, whose
// seed is the day's; signature: 64 hex digits over everything before it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

constexpr int64_t kTicketLifetimeSeconds = 24 * 60 * 60;

struct Ticket {
    std::string nonce;
    uint32_t seed = 0;
    int64_t issued = 0;
    std::string day;  // empty for the all-time board
};

// Cryptographic randomness (OpenSSL); false if none could be had.
bool RandomBytes(void* out, size_t size);
std::string HexOf(const void* data, size_t size);

// A Unix time in UTC through strftime's format (at most 31 characters).
std::string UtcText(int64_t unixSeconds, const char* format);
// The UTC date of a Unix time, "YYYY-MM-DD".
std::string DayOf(int64_t unixSeconds);

// The same for everyone on a day, and unknown before it to anyone without
// the secret: the first four bytes of HMAC(secret, "daily " + day).
uint32_t DailySeed(std::string_view secret, std::string_view day);

// A new ticket issued at `now`: a random nonce, and a random seed or the
// day's. False when there is no randomness.
bool NewTicket(std::string_view secret, int64_t now, bool daily, Ticket* ticket);
std::string TicketText(std::string_view secret, const Ticket& ticket);

enum class TicketCheck { Ok, Malformed, Forged, Expired };
// Reads and checks a ticket's text at `now`, for tickets good for
// `lifetime` seconds; the reason in `why`.
TicketCheck CheckTicket(std::string_view secret, std::string_view text, int64_t now, Ticket* ticket, std::string* why,
                        int64_t lifetime = kTicketLifetimeSeconds);
