// SPDX-License-Identifier: MIT
// SQLite in WAL mode: readers never wait for the writer, and every commit
// is synced to disk (synchronous=FULL) before the board answers, so an
// accepted entry survives a crash of the program or of the machine.
#include <sqlite3.h>

#include <map>

#include "db.h"

namespace {

// Prepared statements are cached per exact SQL text and reused. After each run, a statement is
// reset and unbound so that the next Exec starts fresh.
class SqliteConnection final : public DbConnection {
public:
    explicit SqliteConnection(sqlite3* db) : db_(db) {}
    ~SqliteConnection() override {
        // Every cached statement must be finalized before sqlite3_close can release the database.
        for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
        sqlite3_close(db_);
    }

    bool Exec(const std::string& sql, std::initializer_list<DbParam> params, DbRows* rows, std::string* error) override {
        sqlite3_stmt* stmt = Statement(sql, error);
        if (stmt == nullptr) return false;
        int n = 1;
        for (const DbParam& p : params) {
            // Parameters are bound by name, $1 for the first in the list, $2 for the next,
            // matching the PostgreSQL form. A statement may use only some of them.
            std::string name = "$";
            name += std::to_string(n++);
            const int index = sqlite3_bind_parameter_index(stmt, name.c_str());
            if (index == 0) continue;  // a parameter this statement does not use
            int rc;
            switch (p.kind) {
            case DbParam::Kind::Int: rc = sqlite3_bind_int64(stmt, index, p.integer); break;
            case DbParam::Kind::Text:
                // SQLITE_TRANSIENT makes SQLite copy the text, so the viewed string need only live
                // through this call.
                rc = sqlite3_bind_text64(stmt, index, p.text.data(), p.text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
                break;
            default: rc = sqlite3_bind_null(stmt, index); break;
            }
            if (rc != SQLITE_OK) return Fail(stmt, error);
        }
        if (rows != nullptr) rows->clear();
        for (;;) {
            const int rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) return Fail(stmt, error);
            if (rows == nullptr) continue;
            DbRow row;
            const int columns = sqlite3_column_count(stmt);
            for (int c = 0; c < columns; c++) {
                // sqlite3_column_text turns any value into text and gives null only for NULL.
                // column_bytes is read after it, so the length matches the converted text.
                const unsigned char* text = sqlite3_column_text(stmt, c);
                if (text == nullptr) {
                    row.emplace_back();
                } else {
                    row.emplace_back(std::string(reinterpret_cast<const char*>(text),
                                                 static_cast<size_t>(sqlite3_column_bytes(stmt, c))));
                }
            }
            rows->push_back(std::move(row));
        }
        // Reset rather than finalize: the statement stays in the cache for the next call with the
        // same text.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return true;
    }

    bool IsPostgres() const override { return false; }
    bool Revive(std::string*) override { return true; }

private:
    // Looks a statement up, or prepares one. Passing sql.size() lets SQLite skip scanning for the
    // end. Only statements that prepared are cached, so a failing text is prepared again on each
    // call.
    sqlite3_stmt* Statement(const std::string& sql, std::string* error) {
        auto found = statements_.find(sql);
        if (found != statements_.end()) return found->second;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
            *error = sqlite3_errmsg(db_);
            return nullptr;
        }
        statements_.emplace(sql, stmt);
        return stmt;
    }

    // Takes the message before the reset, then leaves the statement reusable.
    bool Fail(sqlite3_stmt* stmt, std::string* error) {
        *error = sqlite3_errmsg(db_);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return false;
    }

    sqlite3* db_;
    std::map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace

std::unique_ptr<DbConnection> OpenSqlite(const std::string& path, std::string* error) {
    sqlite3* db = nullptr;
    // NOMUTEX means the connection must not be used by two threads at once.
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    if (rc != SQLITE_OK) {
        *error = "cannot open the SQLite database " + path + ": " + (db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        // On failure SQLite may still hand back a handle, which must be closed; closing null does
        // nothing.
        sqlite3_close(db);
        return nullptr;
    }
    // A locked database is retried for up to 10 seconds before SQLITE_BUSY is returned.
    sqlite3_busy_timeout(db, 10000);
    auto connection = std::make_unique<SqliteConnection>(db);
    for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL"}) {
        std::string why;
        if (!connection->Exec(pragma, {}, nullptr, &why)) {
            *error = "cannot set up the SQLite database " + path + ": " + why;
            return nullptr;
        }
    }
    return connection;
}
