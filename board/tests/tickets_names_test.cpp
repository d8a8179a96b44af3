// SPDX-License-Identifier: MIT
// Tickets (signature, expiry, the daily seed), players' names and the page
// that shows them.
#include <gtest/gtest.h>

#include "names.h"
#include "page.h"
#include "tickets.h"

namespace {

// A fixed secret, so that signatures and daily seeds come out the same on every run.
const std::string kSecret = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
constexpr int64_t kNoon = 1714564800;  // 2024-05-01 12:00 UTC

// Checks both an all-time and a daily ticket. Each passes one second before its lifetime ends and
// is Expired at the lifetime exactly, because its age must stay below it. CheckTicket's optional
// last argument replaces the default lifetime, and the reason then states it in seconds.
TEST(BoardTickets, AnIssuedTicketChecksOutUntilItExpires) {
    for (bool daily : {false, true}) {
        Ticket t;
        ASSERT_TRUE(NewTicket(kSecret, kNoon, daily, &t));
        const std::string text = TicketText(kSecret, t);
        Ticket back;
        std::string why;
        EXPECT_EQ(CheckTicket(kSecret, text, kNoon + kTicketLifetimeSeconds - 1, &back, &why), TicketCheck::Ok) << why;
        EXPECT_EQ(back.nonce, t.nonce);
        EXPECT_EQ(back.seed, t.seed);
        EXPECT_EQ(back.day, daily ? "2024-05-01" : "");
        EXPECT_EQ(CheckTicket(kSecret, text, kNoon + kTicketLifetimeSeconds, &back, &why), TicketCheck::Expired);
        EXPECT_EQ(why, "the ticket has expired: tickets are good for 24 hours");
        // A board with short tickets (--ticket-seconds) holds them to that.
        EXPECT_EQ(CheckTicket(kSecret, text, kNoon + 9, &back, &why, 10), TicketCheck::Ok) << why;
        EXPECT_EQ(CheckTicket(kSecret, text, kNoon + 10, &back, &why, 10), TicketCheck::Expired);
        EXPECT_EQ(why, "the ticket has expired: tickets are good for 10 seconds");
    }
}

// Plain tickets each get a fresh nonce and a random seed. Daily tickets issued twelve hours before
// and eleven hours after kNoon fall on one UTC day, so they share the seed derived from the secret
// and that day.
TEST(BoardTickets, EveryTicketIsNewButTheDaySeedIsShared) {
    Ticket a, b, c, d;
    ASSERT_TRUE(NewTicket(kSecret, kNoon, false, &a) && NewTicket(kSecret, kNoon, false, &b));
    EXPECT_NE(a.nonce, b.nonce);
    EXPECT_NE(a.seed, b.seed);  // 1 in 2^32 to fail
    ASSERT_TRUE(NewTicket(kSecret, kNoon - 12 * 3600, true, &c) && NewTicket(kSecret, kNoon + 11 * 3600, true, &d));
    EXPECT_NE(c.nonce, d.nonce);
    EXPECT_EQ(c.seed, d.seed);
    EXPECT_EQ(c.seed, DailySeed(kSecret, "2024-05-01"));
    EXPECT_NE(DailySeed(kSecret, "2024-05-02"), c.seed);
    EXPECT_NE(DailySeed(kSecret + "0", "2024-05-01"), c.seed);  // unknown without the secret
    // The UTC day changes exactly twelve hours after kNoon; the second before still belongs to
    // kNoon's day.
    EXPECT_EQ(DayOf(kNoon + 12 * 3600 - 1), "2024-05-01");
    EXPECT_EQ(DayOf(kNoon + 12 * 3600), "2024-05-02");
}

// A fixed ticket is signed and then taken apart. The last 64 characters are the signature, and
// everything before the dot ahead of them is the signed body: version, nonce, seed, issue time and
// 'all'.
TEST(BoardTickets, ForgedAndMalformedTicketsAreRefused) {
    Ticket t;
    t.nonce = "0123456789abcdef0123456789abcdef";
    t.seed = 1234;
    t.issued = kNoon;
    const std::string good = TicketText(kSecret, t);
    const std::string mac = good.substr(good.size() - 64);
    const std::string body = good.substr(0, good.size() - 65);
    ASSERT_EQ(body, "1.0123456789abcdef0123456789abcdef.1234." + std::to_string(kNoon) + ".all");

    // Forged cases keep the form but either sign with another secret or change a signed field
    // under the old signature. Malformed cases break the form: a version other than 1, a seventh
    // or shortened part, an uppercase hex digit, a seed with a leading zero or past 32 bits, an
    // issue time over 12 digits, a day that is neither 'all' nor in the day's form, or text over
    // 200 characters.
    struct Case {
        std::string text;
        TicketCheck expected;
    } cases[] = {
        // Signed by someone else, or a signed field changed.
        {TicketText(kSecret + "x", t), TicketCheck::Forged},
        {"1.0123456789abcdef0123456789abcdef.1235." + std::to_string(kNoon) + ".all." + mac, TicketCheck::Forged},
        {"1.0123456789abcdef0123456789abcdef.1234." + std::to_string(kNoon + 3600) + ".all." + mac, TicketCheck::Forged},
        {"1.0123456789abcdef0123456789abcdef.1234." + std::to_string(kNoon) + ".2024-05-01." + mac, TicketCheck::Forged},
        {"1.f123456789abcdef0123456789abcdef.1234." + std::to_string(kNoon) + ".all." + mac, TicketCheck::Forged},
        {body + "." + std::string(64, '0'), TicketCheck::Forged},
        // Not in the form at all.
        {"", TicketCheck::Malformed},
        {"1", TicketCheck::Malformed},
        {"2" + good.substr(1), TicketCheck::Malformed},
        {good + ".", TicketCheck::Malformed},
        {good.substr(0, good.size() - 1), TicketCheck::Malformed},
        {body + "." + mac.substr(0, 63) + "A", TicketCheck::Malformed},
        {"1.0123456789abcdef0123456789abcdef.01234." + std::to_string(kNoon) + ".all." + mac, TicketCheck::Malformed},
        {"1.0123456789abcdef0123456789abcdef.4294967296." + std::to_string(kNoon) + ".all." + mac, TicketCheck::Malformed},
        {"1.0123456789abcdef0123456789abcdef.1234.99999999999999999999.all." + mac, TicketCheck::Malformed},
        {"1.0123456789abcdef0123456789abcdef.1234." + std::to_string(kNoon) + ".today." + mac, TicketCheck::Malformed},
        {good + std::string(200, 'a'), TicketCheck::Malformed},
    };
    // Every refusal must also explain itself in why.
    for (const Case& c : cases) {
        Ticket back;
        std::string why;
        EXPECT_EQ(CheckTicket(kSecret, c.text, kNoon, &back, &why), c.expected) << c.text;
        EXPECT_FALSE(why.empty());
    }
    Ticket back;
    std::string why;
    // The untouched ticket still passes, so each refusal above comes from its edit alone.
    EXPECT_EQ(CheckTicket(kSecret, good, kNoon, &back, &why), TicketCheck::Ok);
}

// CheckName trims the spaces around a name and counts characters rather than bytes: 16 Hangul
// syllables pass and 17 do not, just as with ASCII letters. It takes only letters and digits from
// its table, inner spaces and '-', '_' and '.'. It refuses controls, direction overrides, no-break
// spaces, emoji, and bad UTF-8 such as truncated, overlong or surrogate forms.
TEST(BoardNames, OnlyLettersDigitsSpacesAndThreeMarksAreTaken) {
    struct Case {
        std::string raw;
        const char* name;  // nullptr: refused
    } cases[] = {
        {"Kim", "Kim"},
        {"  김철수  ", "김철수"},
        {"a-b_c.d 9", "a-b_c.d 9"},
        {"Zoë Ørsted", "Zoë Ørsted"},
        {"Ἀ", nullptr},  // Greek extended: outside the table
        {"Ωμέγα Жук", "Ωμέγα Жук"},
        {"ㅋㅋㅋ", "ㅋㅋㅋ"},
        {"가나다라마바사아자차카타파하가나", "가나다라마바사아자차카타파하가나"},  // 16
        {"가나다라마바사아자차카타파하가나다", nullptr},                      // 17
        {"abcdefghijklmnop", "abcdefghijklmnop"},
        {"abcdefghijklmnopq", nullptr},
        {"", nullptr},
        {"    ", nullptr},
        {"<script>", nullptr},
        {"a&b", nullptr},
        {"O'Brien", nullptr},
        {"tab\there", nullptr},
        {"new\nline", nullptr},
        {std::string("nul\0x", 5), nullptr},
        {"\u202Eevil", nullptr},  // right-to-left override
        {"\u00A0nbsp", nullptr},
        {"😀", nullptr},
        {"\xC3", nullptr},          // cut short
        {"\xC0\xAF", nullptr},      // overlong '/'
        {"\xED\xA0\x80", nullptr},  // a surrogate
        {"\xF4\x90\x80\x80", nullptr},
        {"a\xFF", nullptr},
    };
    for (const Case& c : cases) {
        std::string name;
        std::string why;
        const bool ok = CheckName(c.raw, &name, &why);
        EXPECT_EQ(ok, c.name != nullptr) << c.raw << ": " << why;
        // A refused name must always come with a reason.
        if (ok && c.name != nullptr) {
            EXPECT_EQ(name, c.name);
        } else {
            EXPECT_FALSE(why.empty());
        }
    }
}

TEST(BoardNames, HtmlEscapingCoversTextAndAttributes) {
    // All five of < > " ' & become entities, and text beyond ASCII passes through unchanged.
    EXPECT_EQ(HtmlEscape("<a href=\"x\">'&'</a>"), "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
    EXPECT_EQ(HtmlEscape("김철수"), "김철수");
}

}  // namespace

namespace {

TEST(BoardPage, NamesAreEscapedAndLinksOfferedOnlyWithTheGame) {
    // A name that no submission can carry any more, as if written by hand
    // into the database: still shown as text.
    BoardEntry e;
    e.rank = 1;
    e.id = 42;
    // Set straight on the entry, so CheckName never sees it and only the page's escaping keeps it
    // from being markup.
    e.name = "<img src=x onerror=alert(1)>";
    e.score = 1200;
    e.stage = 3;
    // 8000 periods are shown as 2:05, that is, 64 periods per second of play.
    e.periods = 64 * 125;
    e.created = 1714564800;
    // With the last argument true, the page links each entry to the in-browser player and offers
    // play; the empty second list gives the notice that today has no game yet.
    const std::string withGame = HallOfFamePage({e}, {}, "2024-05-01", true);
    EXPECT_EQ(withGame.find("<img"), std::string::npos);
    EXPECT_NE(withGame.find("<td>&lt;img src=x onerror=alert(1)&gt;</td><td class=\"n\">1200</td><td class=\"n\">3</td>"
                            "<td class=\"n\">2:05</td><td>2024-05-01 12:00</td>"),
              std::string::npos);
    EXPECT_NE(withGame.find("<a href=\"/play/?replay=/api/games/42/replay\">watch</a>"), std::string::npos);
    EXPECT_NE(withGame.find("href=\"/play/\">play</a>"), std::string::npos);
    EXPECT_NE(withGame.find("No game on today's seed yet."), std::string::npos);
    // Without the game, no link into /play/ remains and the raw recording is linked instead.
    const std::string alone = HallOfFamePage({e}, {}, "2024-05-01", false);
    EXPECT_EQ(alone.find("/play/"), std::string::npos);
    EXPECT_NE(alone.find("<a href=\"/api/games/42/replay\">recording</a>"), std::string::npos);
}

}  // namespace
