// SPDX-License-Identifier: MIT
// The board's storage on SQLite: the schema and its version, ranks and
// ties, one entry per ticket, counters, and many writers at once.
#include <gtest/gtest.h>

#include <thread>

#include "board_test_util.h"
#include "db.h"
#include "store.h"

namespace {

// Builds an entry whose name ("p " plus the ticket) and recording text are derived from the
// ticket, so the checks below can tell entries apart by name or recording; every other field is
// the same for all entries.
NewEntry Entry(const std::string& ticket, int64_t score, const std::string& day = "") {
    NewEntry e;
    e.ticket = ticket;
    e.name = "p " + ticket;
    e.score = score;
    e.stage = 1;
    e.periods = 6861;
    e.seed = 5;
    e.day = day;
    e.created = 1714564800;
    e.address = "127.0.0.1";
    e.recording = "recording of " + ticket;
    return e;
}

// Flattens Top's result into "rank:name" strings, so one comparison checks the order, the ranks
// and the limit together.
std::vector<std::string> Names(Store& store, const std::string& day, int limit) {
    std::vector<BoardEntry> top;
    EXPECT_EQ(store.Top(day, limit, &top), StoreResult::Ok);
    std::vector<std::string> names;
    for (const BoardEntry& e : top) names.push_back(std::to_string(e.rank) + ":" + e.name);
    return names;
}

// Open must keep both the 64-character secret and the entries when the same file is opened again.
// It must then refuse three things: a file whose stored schema_version is above kSchemaVersion, an
// unknown URL scheme, and a path in a folder that does not exist.
TEST(BoardStore, TheSchemaIsMadeOnceAndKeptWithTheBoard) {
    TempDir dir;
    const std::string url = "sqlite:" + dir.path + "/board.sqlite3";
    std::string error;
    std::string secret;
    {
        auto store = Store::Open(url, 2, &error);
        ASSERT_NE(store, nullptr) << error;
        secret = store->Secret();
        EXPECT_EQ(secret.size(), 64u);
        int64_t id, rank;
        ASSERT_EQ(store->Add(Entry("t1", 500), &id, &rank), StoreResult::Ok);
    }
    auto again = Store::Open(url, 2, &error);
    ASSERT_NE(again, nullptr) << error;
    EXPECT_EQ(again->Secret(), secret);
    EXPECT_EQ(Names(*again, "", 10), std::vector<std::string>{"1:p t1"});

    // A board from a later program is left alone.
    auto db = OpenSqlite(dir.path + "/board.sqlite3", &error);
    // Writes the version straight into board_meta beneath the Store, as a later program would
    // leave it.
    ASSERT_TRUE(db->Exec("UPDATE board_meta SET value = '2' WHERE key = 'schema_version'", {}, nullptr, &error)) << error;
    EXPECT_EQ(Store::Open(url, 2, &error), nullptr);
    EXPECT_EQ(error, "the database's schema is version 2, newer than this program's (1): run a newer tolvenar-board");

    EXPECT_EQ(Store::Open("mysql://x", 1, &error), nullptr);
    EXPECT_EQ(error, "the database must be sqlite:PATH or a postgresql:// URL, not 'mysql://x'");
    EXPECT_EQ(Store::Open("sqlite:" + dir.path + "/no/such/folder/b.sqlite3", 1, &error), nullptr);
    EXPECT_NE(error.find("cannot open the SQLite database"), std::string::npos) << error;
}

// Trace of the ranks: a (300) is first alone, b (500) goes above it, and c (300) ties a and comes
// after it, so it is 3. d and e share one day and f has another, so each is first on its own day's
// board. The all-time list still holds all six, with the 300 ties a, c, d in the order they came.
TEST(BoardStore, RanksGoByScoreThenByWhoCameFirst) {
    TempDir dir;
    std::string error;
    auto store = Store::Open("sqlite:" + dir.path + "/b.sqlite3", 2, &error);
    ASSERT_NE(store, nullptr) << error;
    struct Add {
        const char* ticket;
        int64_t score;
        const char* day;
        int64_t rank;  // on its own board, when it came
    } adds[] = {
        {"a", 300, "", 1},           {"b", 500, "", 1},           {"c", 300, "", 3},
        {"d", 300, "2024-05-01", 1}, {"e", 900, "2024-05-01", 1}, {"f", 100, "2024-05-02", 1},
    };
    for (const Add& a : adds) {
        int64_t id = 0, rank = 0;
        ASSERT_EQ(store->Add(Entry(a.ticket, a.score, a.day), &id, &rank), StoreResult::Ok);
        EXPECT_EQ(rank, a.rank) << a.ticket;
    }
    EXPECT_EQ(Names(*store, "", 10), (std::vector<std::string>{"1:p e", "2:p b", "3:p a", "4:p c", "5:p d", "6:p f"}));
    EXPECT_EQ(Names(*store, "", 2), (std::vector<std::string>{"1:p e", "2:p b"}));
    EXPECT_EQ(Names(*store, "2024-05-01", 10), (std::vector<std::string>{"1:p e", "2:p d"}));

    int64_t id = 0, rank = 0;
    // A repeated ticket is refused whatever its score, and the board stays as it was.
    EXPECT_EQ(store->Add(Entry("c", 99999), &id, &rank), StoreResult::Conflict);
    EXPECT_EQ(Names(*store, "", 1), std::vector<std::string>{"1:p e"});
    bool used = false;
    ASSERT_EQ(store->TicketUsed("c", &used), StoreResult::Ok);
    EXPECT_TRUE(used);
    ASSERT_EQ(store->TicketUsed("z", &used), StoreResult::Ok);
    EXPECT_FALSE(used);

    std::string text;
    // Ids here follow the order of adding, so id 2 is b's entry; an id never given yields
    // NotFound.
    ASSERT_EQ(store->Recording(2, &text), StoreResult::Ok);
    EXPECT_EQ(text, "recording of b");
    EXPECT_EQ(store->Recording(77, &text), StoreResult::NotFound);
}

// Each distinct address, kind and window starts its own count at 1. ForgetHits(7200) drops only
// the window that started at 3600, so hitting it again starts over at 1.
TEST(BoardStore, CountersAreKeptPerAddressKindAndWindow) {
    TempDir dir;
    std::string error;
    auto store = Store::Open("sqlite:" + dir.path + "/b.sqlite3", 2, &error);
    ASSERT_NE(store, nullptr) << error;
    int64_t hits = 0;
    for (int i = 1; i <= 3; i++) {
        ASSERT_EQ(store->Hit("10.0.0.1", "submit", 3600, &hits), StoreResult::Ok);
        EXPECT_EQ(hits, i);
    }
    ASSERT_EQ(store->Hit("10.0.0.1", "ticket", 3600, &hits), StoreResult::Ok);
    EXPECT_EQ(hits, 1);
    ASSERT_EQ(store->Hit("10.0.0.2", "submit", 3600, &hits), StoreResult::Ok);
    EXPECT_EQ(hits, 1);
    ASSERT_EQ(store->Hit("10.0.0.1", "submit", 7200, &hits), StoreResult::Ok);
    EXPECT_EQ(hits, 1);
    ASSERT_EQ(store->ForgetHits(7200), StoreResult::Ok);
    ASSERT_EQ(store->Hit("10.0.0.1", "submit", 3600, &hits), StoreResult::Ok);
    EXPECT_EQ(hits, 1);
}

// Two Stores share one file, with four threads each. Every thread adds 25 tickets twice, expecting
// Ok and then Conflict, and hits one shared counter; any other result counts as a failure.
TEST(BoardStore, ManyWritersAtOnceLoseNothing) {
    TempDir dir;
    std::string error;
    const std::string url = "sqlite:" + dir.path + "/b.sqlite3";
    auto store = Store::Open(url, 8, &error);
    ASSERT_NE(store, nullptr) << error;
    // A second program on the same file, as a restart overlapping the old one.
    auto other = Store::Open(url, 4, &error);
    ASSERT_NE(other, nullptr) << error;
    constexpr int kThreads = 8;
    constexpr int kEach = 25;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; t++) {
        threads.emplace_back([&, t] {
            Store& s = t % 2 == 0 ? *store : *other;
            for (int i = 0; i < kEach; i++) {
                int64_t id, rank, hits;
                const std::string ticket = std::to_string(t) + "-" + std::to_string(i);
                if (s.Add(Entry(ticket, i), &id, &rank) != StoreResult::Ok) failures++;
                if (s.Add(Entry(ticket, i), &id, &rank) != StoreResult::Conflict) failures++;
                if (s.Hit("a", "submit", 0, &hits) != StoreResult::Ok) failures++;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    // Both stores' last errors are printed, so a failure shows the database's own reason.
    EXPECT_EQ(failures, 0) << store->LastError() << other->LastError();
    int64_t hits = 0;
    ASSERT_EQ(store->Hit("a", "submit", 0, &hits), StoreResult::Ok);
    // The threads' 8 × 25 = 200 hits plus this one make 201.
    EXPECT_EQ(hits, kThreads * kEach + 1);
    EXPECT_EQ(Names(*store, "", 100).size(), 100u);
    auto db = OpenSqlite(dir.path + "/b.sqlite3", &error);
    DbRows rows;
    // Counted with SQL straight from the file, beside the Store, so a lost or doubled row shows
    // even where Top would hide it.
    ASSERT_TRUE(db->Exec("SELECT COUNT(*), COUNT(DISTINCT ticket) FROM entries", {}, &rows, &error)) << error;
    EXPECT_EQ(rows[0][0], std::to_string(kThreads * kEach));
    EXPECT_EQ(rows[0][1], std::to_string(kThreads * kEach));
}

}  // namespace
