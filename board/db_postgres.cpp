// SPDX-License-Identifier: MIT
// PostgreSQL through libpq: every statement goes out with PQexecParams, its
// values apart from its text.
#include <libpq-fe.h>

#include <vector>

#include "db.h"

namespace {

// Turns a libpq message, which may hold and end in newlines, into one line. Trailing newlines and
// spaces are dropped and inner newlines become spaces, so "ERROR: x\nDETAIL: y\n" becomes "ERROR:
// x DETAIL: y". A null message reads "unknown error".
std::string OneLine(const char* message) {
    std::string s = message != nullptr ? message : "unknown error";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    for (char& c : s) {
        if (c == '\n') c = ' ';
    }
    return s;
}

// Installed as the notice processor, so server notices are dropped instead of being printed to
// stderr.
void Quiet(void*, const char*) {}  // "relation already exists, skipping" and the like

class PostgresConnection final : public DbConnection {
public:
    explicit PostgresConnection(PGconn* conn) : conn_(conn) {}
    ~PostgresConnection() override { PQfinish(conn_); }

    bool Exec(const std::string& sql, std::initializer_list<DbParam> params, DbRows* rows, std::string* error) override {
        // The reserve is required: values points into texts, and a reallocation during push_back
        // would move the strings those pointers refer to.
        std::vector<std::string> texts;
        texts.reserve(params.size());
        std::vector<const char*> values;
        std::vector<int> lengths;
        for (const DbParam& p : params) {
            switch (p.kind) {
            case DbParam::Kind::Int: texts.push_back(std::to_string(p.integer)); break;
            case DbParam::Kind::Text: texts.emplace_back(p.text); break;
            default: texts.emplace_back(); break;
            }
            // A NULL parameter goes out as a null pointer, and ints and text go out as text. No
            // types are passed, so the server infers each type from the statement.
            values.push_back(p.kind == DbParam::Kind::Null ? nullptr : texts.back().c_str());
            lengths.push_back(static_cast<int>(texts.back().size()));
        }
        PGresult* res = PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                                     lengths.data(), nullptr, 0);
        // PQresultStatus of a null result reports a fatal error, so that case also takes the
        // failure branch, which then uses the connection's message.
        const ExecStatusType status = PQresultStatus(res);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            *error = OneLine(res != nullptr ? PQresultErrorMessage(res) : PQerrorMessage(conn_));
            PQclear(res);
            return false;
        }
        if (rows != nullptr) {
            rows->clear();
            const int n = PQntuples(res);
            const int columns = PQnfields(res);
            for (int r = 0; r < n; r++) {
                DbRow row;
                for (int c = 0; c < columns; c++) {
                    if (PQgetisnull(res, r, c)) {
                        row.emplace_back();
                    } else {
                        // Each value is copied with its length, so an embedded zero byte is kept.
                        row.emplace_back(std::string(PQgetvalue(res, r, c), static_cast<size_t>(PQgetlength(res, r, c))));
                    }
                }
                rows->push_back(std::move(row));
            }
        }
        PQclear(res);
        return true;
    }

    bool IsPostgres() const override { return true; }

    // True at once if the connection is still up. Otherwise PQreset closes it and reopens it with
    // the original parameters.
    bool Revive(std::string* error) override {
        if (PQstatus(conn_) == CONNECTION_OK) return true;
        PQreset(conn_);
        if (PQstatus(conn_) == CONNECTION_OK) return true;
        *error = "the PostgreSQL connection is lost: " + OneLine(PQerrorMessage(conn_));
        return false;
    }

private:
    PGconn* conn_;
};

}  // namespace

std::unique_ptr<DbConnection> OpenPostgres(const std::string& conninfo, std::string* error) {
    PGconn* conn = PQconnectdb(conninfo.c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        *error = "cannot connect to PostgreSQL: " + OneLine(PQerrorMessage(conn));
        PQfinish(conn);
        return nullptr;
    }
    PQsetNoticeProcessor(conn, Quiet, nullptr);
    return std::make_unique<PostgresConnection>(conn);
}
