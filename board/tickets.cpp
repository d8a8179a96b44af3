// SPDX-License-Identifier: MIT
#include "tickets.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <ctime>
#include <vector>

namespace {

// HMAC-SHA256 of data keyed by the secret's characters as given, returned as 64 lowercase hex
// characters.
std::string Mac(std::string_view secret, std::string_view data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()), reinterpret_cast<const unsigned char*>(data.data()),
         data.size(), out, &size);
    return HexOf(out, size);
}

// Requires exactly size characters of lowercase hex; an uppercase digit fails, which makes such a
// ticket Malformed rather than Forged.
bool LowerHex(std::string_view s, size_t size) {
    if (s.size() != size) return false;
    for (char c : s) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// Plain decimal, with no sign and no leading zero except "0" itself. The maxDigits bound keeps n
// from overflowing, since 12 digits stay far below 2^64; the caller checks a seed's narrower
// range.
bool Number(std::string_view s, size_t maxDigits, uint64_t* v) {
    if (s.empty() || s.size() > maxDigits || (s.size() > 1 && s[0] == '0')) return false;
    uint64_t n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + static_cast<uint64_t>(c - '0');
    }
    *v = n;
    return true;
}

// Checks only the shape of four, two and two digits joined by '-', not that the month or day
// exists.
bool IsDay(std::string_view s) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (s[i] < '0' || s[i] > '9') return false;
    }
    return true;
}

// Keeps empty parts, so "a..b" gives three and a trailing separator adds an empty last part; a
// ticket with a dot appended thus has seven parts.
std::vector<std::string_view> Split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    size_t at = 0;
    for (;;) {
        const size_t next = s.find(sep, at);
        parts.push_back(s.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
        if (next == std::string_view::npos) return parts;
        at = next + 1;
    }
}

// The signed part of a ticket, where an empty day is written as "all". It must match what
// CheckTicket signs, which is the received text up to its last dot.
std::string Body(const Ticket& t) {
    return "1." + t.nonce + "." + std::to_string(t.seed) + "." + std::to_string(t.issued) + "." +
           (t.day.empty() ? std::string("all") : t.day);
}

}  // namespace

// True only when OpenSSL's generator filled all size bytes.
bool RandomBytes(void* out, size_t size) {
    return RAND_bytes(static_cast<unsigned char*>(out), static_cast<int>(size)) == 1;
}

// Two lowercase digits per byte, high nibble first.
std::string HexOf(const void* data, size_t size) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(size * 2);
    for (size_t i = 0; i < size; i++) {
        const unsigned char b = static_cast<const unsigned char*>(data)[i];
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

// gmtime_r gives UTC, so the text is the same whatever the server's time zone; the formatted text
// must fit in 31 characters.
std::string UtcText(int64_t unixSeconds, const char* format) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, format, &tm);
    return text;
}

std::string DayOf(int64_t unixSeconds) {
    return UtcText(unixSeconds, "%Y-%m-%d");
}

// Reads the MAC's first 8 hex digits as a number, that is, its first four bytes big-endian. Any
// instance with the same secret gets the same seed for a day without storing it.
uint32_t DailySeed(std::string_view secret, std::string_view day) {
    const std::string mac = Mac(secret, "daily " + std::string(day));
    return static_cast<uint32_t>(std::stoul(mac.substr(0, 8), nullptr, 16));
}

// Both random draws happen before anything is written, so a failing generator leaves the ticket as
// it was. A daily ticket takes the UTC day of now, and its random seed is replaced by that day's
// seed.
bool NewTicket(std::string_view secret, int64_t now, bool daily, Ticket* ticket) {
    unsigned char nonce[16];
    uint32_t seed;
    if (!RandomBytes(nonce, sizeof nonce) || !RandomBytes(&seed, sizeof seed)) return false;
    ticket->nonce = HexOf(nonce, sizeof nonce);
    ticket->issued = now;
    ticket->day = daily ? DayOf(now) : "";
    ticket->seed = daily ? DailySeed(secret, ticket->day) : seed;
    return true;
}

std::string TicketText(std::string_view secret, const Ticket& ticket) {
    const std::string body = Body(ticket);
    return body + "." + Mac(secret, body);
}

TicketCheck CheckTicket(std::string_view secret, std::string_view text, int64_t now, Ticket* ticket, std::string* why,
                        int64_t lifetime) {
    // Text over 200 characters gets no parts at all, so it fails the count of six without being
    // split.
    const std::vector<std::string_view> p = text.size() <= 200 ? Split(text, '.') : std::vector<std::string_view>{};
    uint64_t seed = 0;
    uint64_t issued = 0;
    if (p.size() != 6 || p[0] != "1" || !LowerHex(p[1], 32) || !Number(p[2], 10, &seed) || seed > UINT32_MAX ||
        !Number(p[3], 12, &issued) || !(p[4] == "all" || IsDay(p[4])) || !LowerHex(p[5], 64)) {
        *why = "the ticket is not in this board's form; fetch one from /api/challenge";
        return TicketCheck::Malformed;
    }
    Ticket t;
    t.nonce = std::string(p[1]);
    t.seed = static_cast<uint32_t>(seed);
    t.issued = static_cast<int64_t>(issued);
    t.day = p[4] == "all" ? "" : std::string(p[4]);
    // The signature is recomputed over everything before the final "." and 64 hex digits, 65
    // characters in all, which the form check guarantees.
    const std::string mac = Mac(secret, text.substr(0, text.size() - 65));
    // CRYPTO_memcmp takes the same time wherever the bytes differ; both sides are 64 characters.
    if (CRYPTO_memcmp(mac.data(), p[5].data(), mac.size()) != 0) {
        *why = "the ticket was not issued by this board (its signature does not match)";
        return TicketCheck::Forged;
    }
    *ticket = t;
    // A ticket expires once its age reaches the lifetime: with a lifetime of 10, an age of 9
    // seconds passes and 10 fails.
    if (now - t.issued >= lifetime) {
        *why = lifetime == kTicketLifetimeSeconds
                   ? "the ticket has expired: tickets are good for 24 hours"
                   : "the ticket has expired: tickets are good for " + std::to_string(lifetime) + " seconds";
        return TicketCheck::Expired;
    }
    return TicketCheck::Ok;
}
