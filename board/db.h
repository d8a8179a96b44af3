// SPDX-License-Identifier: MIT
// A thin face over the two databases the board runs on: SQLite for a board
// on one machine, PostgreSQL for several instances sharing one. Statements
// take their values only as bound parameters, written $1, $2, ... in both.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct DbParam {
    enum class Kind { Int, Text, Null };
    Kind kind = Kind::Null;
    int64_t integer = 0;
    std::string_view text;

    DbParam(int64_t v) : kind(Kind::Int), integer(v) {}
    DbParam(int v) : kind(Kind::Int), integer(v) {}
    DbParam(std::string_view v) : kind(Kind::Text), text(v) {}
    DbParam(const std::string& v) : kind(Kind::Text), text(v) {}
    DbParam(const char* v) : kind(Kind::Text), text(v) {}
    static DbParam Null() { return DbParam(); }

private:
    DbParam() = default;
};

// Every value comes back as text; NULL as nothing.
using DbRow = std::vector<std::optional<std::string>>;
using DbRows = std::vector<DbRow>;

class DbConnection {
public:
    virtual ~DbConnection() = default;
    // Runs one statement. False with a one-line reason; `rows` may be null.
    virtual bool Exec(const std::string& sql, std::initializer_list<DbParam> params, DbRows* rows, std::string* error) = 0;
    virtual bool IsPostgres() const = 0;
    // Reconnects a connection that was lost; false if that failed too.
    virtual bool Revive(std::string* error) = 0;
};

std::unique_ptr<DbConnection> OpenSqlite(const std::string& path, std::string* error);
std::unique_ptr<DbConnection> OpenPostgres(const std::string& conninfo, std::string* error);
