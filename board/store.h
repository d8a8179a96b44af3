// SPDX-License-Identifier: MIT
// The board's data: entries, the rate-limit counters and the ticket secret,
// all in the database so that any number of instances can share it. The
// schema is created and migrated here, under a version number.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "db.h"

constexpr int kSchemaVersion = 1;

struct NewEntry {
    std::string ticket;  // the ticket's nonce: one entry per ticket
    std::string name;
    int64_t score = 0;
    int32_t stage = 0;
    int64_t periods = 0;
    uint32_t seed = 0;
    std::string day;  // the daily board's date, empty for the all-time board only
    int64_t created = 0;
    std::string address;
    std::string recording;
};

struct BoardEntry {
    int64_t rank = 0;
    int64_t id = 0;
    std::string name;
    int64_t score = 0;
    int32_t stage = 0;
    int64_t periods = 0;
    int64_t created = 0;
    std::string day;
};

enum class StoreResult { Ok, Conflict, NotFound, Unavailable };

class Store {
public:
    // "sqlite:PATH" or a PostgreSQL URL (postgresql://, postgres://). Creates
    // or migrates the schema; refuses a database newer than this program.
    static std::unique_ptr<Store> Open(const std::string& url, size_t maxConnections, std::string* error);

    const std::string& Secret() const { return secret_; }
    bool IsPostgres() const { return postgres_; }

    // Counts one more hit of `kind` from `address` in the window starting at
    // `windowStart`, and says how many there are now.
    StoreResult Hit(std::string_view address, std::string_view kind, int64_t windowStart, int64_t* hits);
    // Forgets the counters of windows that started before `before`.
    StoreResult ForgetHits(int64_t before);

    StoreResult TicketUsed(std::string_view ticket, bool* used);
    // Adds an entry in one transaction; Conflict when its ticket has one.
    // The rank is on the entry's own board (the day's for a daily ticket).
    StoreResult Add(const NewEntry& entry, int64_t* id, int64_t* rank);
    // The best `limit` entries of all time (day empty) or of one day; ties go
    // to the earlier entry.
    StoreResult Top(std::string_view day, int limit, std::vector<BoardEntry>* entries);
    StoreResult Recording(int64_t id, std::string* text);

    // The last database error, for the log.
    std::string LastError();

private:
    class Lease;
    std::unique_ptr<DbConnection> Connect(std::string* error);
    bool Migrate(DbConnection& db, std::string* error);
    StoreResult Failed(const std::string& error);

    std::string url_;
    bool postgres_ = false;
    std::string secret_;
    size_t maxConnections_ = 1;
    size_t connections_ = 0;
    std::vector<std::unique_ptr<DbConnection>> idle_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::string lastError_;
};
