// SPDX-License-Identifier: MIT
#include "store.h"

#include <cstdio>

#include "tickets.h"

namespace {

// Schema steps: step n takes a database at version n - 1 to version n. The
// two dialects differ only in how an entry's id is made.
std::vector<std::string> SchemaStep(int version, bool postgres) {
    // The dialects differ only in how an entry's id is made: BIGSERIAL for PostgreSQL,
    // AUTOINCREMENT for SQLite.
    const std::string id = postgres ? "id BIGSERIAL PRIMARY KEY" : "id INTEGER PRIMARY KEY AUTOINCREMENT";
    switch (version) {
    // The UNIQUE ticket column is what Add's ON CONFLICT relies on for one entry per ticket. Both
    // indexes follow the score DESC, id order used by Top and by rank counting. The rate_hits key
    // is the conflict target of Hit's upsert.
    case 1:
        return {
            "CREATE TABLE entries (" + id +
                ", ticket TEXT NOT NULL UNIQUE, name TEXT NOT NULL, score BIGINT NOT NULL, stage INTEGER NOT NULL,"
                " periods BIGINT NOT NULL, seed BIGINT NOT NULL, day TEXT, created BIGINT NOT NULL,"
                " address TEXT NOT NULL, recording TEXT NOT NULL)",
            "CREATE INDEX entries_by_score ON entries (score DESC, id)",
            "CREATE INDEX entries_by_day ON entries (day, score DESC, id)",
            "CREATE TABLE rate_hits (address TEXT NOT NULL, kind TEXT NOT NULL, window_start BIGINT NOT NULL,"
            " hits BIGINT NOT NULL, PRIMARY KEY (address, kind, window_start))",
        };
    // A version with no step adds no statements.
    default: return {};
    }
}

// Refuses NULL, empty text, trailing characters and values out of range: "12" gives 12, while
// "12a" fails because only 2 of its 3 characters were used.
bool ToInt(const std::optional<std::string>& v, int64_t* out) {
    if (!v || v->empty()) return false;
    try {
        size_t used = 0;
        *out = std::stoll(*v, &used);
        return used == v->size();
    } catch (...) {
        return false;
    }
}

}  // namespace

// A connection taken from the pool for the life of one operation.
class Store::Lease {
public:
    // Waits until a connection is idle or one more may be opened. A new slot is counted under the
    // lock, but the slow connect or Revive happens outside it. On failure get() is null and
    // error() says why; the destructor then gives the slot back.
    explicit Lease(Store& store) : store_(store) {
        std::unique_lock<std::mutex> lock(store.mutex_);
        store.freed_.wait(lock, [&] { return !store.idle_.empty() || store.connections_ < store.maxConnections_; });
        if (!store.idle_.empty()) {
            db_ = std::move(store.idle_.back());
            store.idle_.pop_back();
        } else {
            store.connections_++;
        }
        lock.unlock();
        if (db_ == nullptr) {
            db_ = store.Connect(&error_);
        } else if (!db_->Revive(&error_)) {
            db_.reset();
        }
    }
    // A live connection goes back to the idle list; a failed or discarded one frees its counted
    // slot. Either way one waiter can proceed.
    ~Lease() {
        std::lock_guard<std::mutex> lock(store_.mutex_);
        if (db_ != nullptr) {
            store_.idle_.push_back(std::move(db_));
        } else {
            store_.connections_--;
        }
        store_.freed_.notify_one();
    }
    DbConnection* get() { return db_.get(); }
    const std::string& error() const { return error_; }
    // A connection in an unknown state is not put back.
    void Discard() { db_.reset(); }

private:
    Store& store_;
    std::unique_ptr<DbConnection> db_;
    std::string error_;
};

// Drops the seven characters of "sqlite:", so "sqlite:board.db" opens board.db.
std::unique_ptr<DbConnection> Store::Connect(std::string* error) {
    return postgres_ ? OpenPostgres(url_, error) : OpenSqlite(url_.substr(7), error);
}

// A pool size of 0 becomes 1. A bare "sqlite:" with no path is refused. The first connection does
// the migration and then becomes the pool's first idle connection.
std::unique_ptr<Store> Store::Open(const std::string& url, size_t maxConnections, std::string* error) {
    auto store = std::make_unique<Store>();
    store->url_ = url;
    store->maxConnections_ = maxConnections < 1 ? 1 : maxConnections;
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) {
        store->postgres_ = true;
    } else if (url.rfind("sqlite:", 0) != 0 || url.size() == 7) {
        *error = "the database must be sqlite:PATH or a postgresql:// URL, not '" + url + "'";
        return nullptr;
    }
    std::unique_ptr<DbConnection> db = store->Connect(error);
    if (db == nullptr || !store->Migrate(*db, error)) return nullptr;
    store->idle_.push_back(std::move(db));
    store->connections_ = 1;
    return store;
}

bool Store::Migrate(DbConnection& db, std::string* error) {
    std::string why;
    DbRows rows;
    // Rolls back and reports the failure. The rollback's own error is not reported, though it can
    // overwrite why.
    const auto fail = [&](const std::string& what) {
        db.Exec("ROLLBACK", {}, nullptr, &why);
        *error = what;
        return false;
    };
    // One instance at a time: the others wait here, then find it done.
    if (!db.Exec(postgres_ ? "BEGIN" : "BEGIN IMMEDIATE", {}, nullptr, &why) ||
        (postgres_ && !db.Exec("SELECT pg_advisory_xact_lock(2117001)", {}, nullptr, &why)) ||
        !db.Exec("CREATE TABLE IF NOT EXISTS board_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)", {}, nullptr, &why) ||
        !db.Exec("SELECT value FROM board_meta WHERE key = 'schema_version'", {}, &rows, &why)) {
        return fail("cannot read the database's schema: " + why);
    }
    int64_t version = 0;
    // No stored version means a fresh database at version 0; a stored version that is not a number
    // stops the start.
    if (!rows.empty() && !ToInt(rows[0][0], &version)) return fail("the database's schema version is not a number");
    if (version > kSchemaVersion) {
        return fail("the database's schema is version " + std::to_string(version) + ", newer than this program's (" +
                    std::to_string(kSchemaVersion) + "): run a newer tolvenar-board");
    }
    // A database at version v runs steps v + 1 through kSchemaVersion in order, all inside the one
    // open transaction.
    for (int64_t step = version + 1; step <= kSchemaVersion; step++) {
        for (const std::string& sql : SchemaStep(static_cast<int>(step), postgres_)) {
            if (!db.Exec(sql, {}, nullptr, &why)) {
                return fail("cannot migrate the database to schema version " + std::to_string(step) + ": " + why);
            }
        }
    }
    // A secret is made only while migrating. DO NOTHING keeps an existing secret, so upgrading a
    // database never replaces it. The 32 bytes are stored as hex.
    if (version < kSchemaVersion) {
        unsigned char secret[32];
        if (!RandomBytes(secret, sizeof secret)) return fail("no random numbers for the ticket secret");
        if (!db.Exec("INSERT INTO board_meta (key, value) VALUES ('ticket_secret', $1) ON CONFLICT (key) DO NOTHING",
                     {HexOf(secret, sizeof secret)}, nullptr, &why) ||
            !db.Exec("INSERT INTO board_meta (key, value) VALUES ('schema_version', $1)"
                     " ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                     {std::to_string(kSchemaVersion)}, nullptr, &why)) {
            return fail("cannot write the schema version: " + why);
        }
    }
    // Every start reads the stored secret and requires at least 32 characters of it before the
    // store is used.
    if (!db.Exec("SELECT value FROM board_meta WHERE key = 'ticket_secret'", {}, &rows, &why) || rows.empty() ||
        !rows[0][0] || rows[0][0]->size() < 32) {
        return fail("the database holds no ticket secret" + (why.empty() ? std::string() : ": " + why));
    }
    secret_ = *rows[0][0];
    if (!db.Exec("COMMIT", {}, nullptr, &why)) return fail("cannot commit the schema: " + why);
    return true;
}

// Records the error under the pool's mutex and gives Unavailable, so callers can return its result
// directly.
StoreResult Store::Failed(const std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    lastError_ = error;
    return StoreResult::Unavailable;
}

std::string Store::LastError() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastError_;
}

// One upsert both counts and reads: the first request in a window inserts 1, each later one adds
// 1, and RETURNING yields the count including this request, without a separate read.
StoreResult Store::Hit(std::string_view address, std::string_view kind, int64_t windowStart, int64_t* hits) {
    Lease lease(*this);
    if (lease.get() == nullptr) return Failed(lease.error());
    DbRows rows;
    std::string why;
    if (!lease.get()->Exec("INSERT INTO rate_hits (address, kind, window_start, hits) VALUES ($1, $2, $3, 1)"
                           " ON CONFLICT (address, kind, window_start) DO UPDATE SET hits = rate_hits.hits + 1"
                           " RETURNING hits",
                           {address, kind, windowStart}, &rows, &why) ||
        rows.empty() || !ToInt(rows[0][0], hits)) {
        return Failed("counting a request: " + why);
    }
    return StoreResult::Ok;
}

StoreResult Store::ForgetHits(int64_t before) {
    Lease lease(*this);
    if (lease.get() == nullptr) return Failed(lease.error());
    std::string why;
    if (!lease.get()->Exec("DELETE FROM rate_hits WHERE window_start < $1", {before}, nullptr, &why)) {
        return Failed("forgetting old counters: " + why);
    }
    return StoreResult::Ok;
}

// Any stored entry with this ticket means it is spent.
StoreResult Store::TicketUsed(std::string_view ticket, bool* used) {
    Lease lease(*this);
    if (lease.get() == nullptr) return Failed(lease.error());
    DbRows rows;
    std::string why;
    if (!lease.get()->Exec("SELECT 1 FROM entries WHERE ticket = $1", {ticket}, &rows, &why)) {
        return Failed("looking a ticket up: " + why);
    }
    *used = !rows.empty();
    return StoreResult::Ok;
}

// Insert and ranking run in one transaction, so the rank is counted against the same entries the
// insert saw.
StoreResult Store::Add(const NewEntry& e, int64_t* id, int64_t* rank) {
    Lease lease(*this);
    DbConnection* db = lease.get();
    if (db == nullptr) return Failed(lease.error());
    DbRows rows;
    std::string why;
    const auto fail = [&](const std::string& what) {
        std::string ignored;
        // If even the rollback fails, the connection's state is unknown, so it is dropped instead
        // of being pooled.
        if (!db->Exec("ROLLBACK", {}, nullptr, &ignored)) lease.Discard();
        return Failed(what + ": " + why);
    };
    if (!db->Exec(postgres_ ? "BEGIN" : "BEGIN IMMEDIATE", {}, nullptr, &why)) return fail("starting an entry");
    if (!db->Exec("INSERT INTO entries (ticket, name, score, stage, periods, seed, day, created, address, recording)"
                  " VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10) ON CONFLICT (ticket) DO NOTHING RETURNING id",
                  {e.ticket, e.name, e.score, e.stage, e.periods, static_cast<int64_t>(e.seed),
                   e.day.empty() ? DbParam::Null() : DbParam(e.day), e.created, e.address, e.recording},
                  &rows, &why)) {
        return fail("adding an entry");
    }
    // No returned row means the ticket was already stored, so the insert did nothing.
    if (rows.empty()) {
        db->Exec("ROLLBACK", {}, nullptr, &why);
        return StoreResult::Conflict;
    }
    if (!ToInt(rows[0][0], id)) return fail("reading the new entry's id");
    // An entry ranks below every higher score and below equal scores with a smaller id. With
    // scores 50, 40 (id 2) and 40 (id 3), a new 40 with id 7 counts 3 above it and gets rank 4.
    const std::string above = "(score > $1 OR (score = $1 AND id < $2))";
    const bool ok = e.day.empty()
                        ? db->Exec("SELECT COUNT(*) FROM entries WHERE " + above, {e.score, *id}, &rows, &why)
                        : db->Exec("SELECT COUNT(*) FROM entries WHERE day = $3 AND " + above, {e.score, *id, e.day},
                                   &rows, &why);
    if (!ok || rows.empty() || !ToInt(rows[0][0], rank)) return fail("ranking the new entry");
    *rank += 1;
    if (!db->Exec("COMMIT", {}, nullptr, &why)) {
        lease.Discard();
        return Failed("committing an entry: " + why);
    }
    return StoreResult::Ok;
}

// $1 is the limit and $2 the day. Ranks are positions in the returned order, with ties by id in
// the same order Add counts, so the two agree.
StoreResult Store::Top(std::string_view day, int limit, std::vector<BoardEntry>* entries) {
    Lease lease(*this);
    if (lease.get() == nullptr) return Failed(lease.error());
    DbRows rows;
    std::string why;
    const std::string columns = "SELECT id, name, score, stage, periods, created, day FROM entries ";
    const bool ok = day.empty()
                        ? lease.get()->Exec(columns + "ORDER BY score DESC, id LIMIT $1", {limit}, &rows, &why)
                        : lease.get()->Exec(columns + "WHERE day = $2 ORDER BY score DESC, id LIMIT $1", {limit, day},
                                            &rows, &why);
    if (!ok) return Failed("reading the board: " + why);
    entries->clear();
    for (const DbRow& row : rows) {
        BoardEntry e;
        int64_t stage = 0;
        if (!ToInt(row[0], &e.id) || !row[1] || !ToInt(row[2], &e.score) || !ToInt(row[3], &stage) ||
            !ToInt(row[4], &e.periods) || !ToInt(row[5], &e.created)) {
            return Failed("an entry of the board cannot be read");
        }
        e.rank = static_cast<int64_t>(entries->size()) + 1;
        e.name = *row[1];
        e.stage = static_cast<int32_t>(stage);
        // A NULL day, as on all-time entries, becomes the empty string.
        e.day = row[6].value_or("");
        entries->push_back(std::move(e));
    }
    return StoreResult::Ok;
}

StoreResult Store::Recording(int64_t id, std::string* text) {
    Lease lease(*this);
    if (lease.get() == nullptr) return Failed(lease.error());
    DbRows rows;
    std::string why;
    if (!lease.get()->Exec("SELECT recording FROM entries WHERE id = $1", {id}, &rows, &why)) {
        return Failed("reading a recording: " + why);
    }
    // No row, or a NULL recording, answers NotFound rather than an error.
    if (rows.empty() || !rows[0][0]) return StoreResult::NotFound;
    *text = std::move(*rows[0][0]);
    return StoreResult::Ok;
}
