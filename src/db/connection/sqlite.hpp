#pragma once
// Thin helpers over the SQLite C interface shared by the statement commands and the migrations.
#include "framework/result.hpp"

#include <sqlite3.h>

#include <string>
#include <string_view>

namespace kova::db {

// Every page cache (a connection's, and the one of each temporary table a statement builds: a
// materialised CTE, a UNION, an IN list) takes its pages one at a time instead of a first block
// of twenty. A lookup with a dozen such tables otherwise wrote 1.7 MB of fresh memory per run,
// most of its time. Takes effect only before SQLite's first use in the process: call it first in
// main. False when it came too late.
bool use_small_page_caches();

// SQLite's description of the connection's last failure.
std::string sqlite_error(sqlite3* db);

// One prepared statement, finalised when it goes out of scope. `get()` is null for a text that
// holds no statement (only white space or comments).
class Statement {
public:
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept : stmt_(other.stmt_) { other.stmt_ = nullptr; }
    Statement& operator=(Statement&&) = delete;
    ~Statement() { sqlite3_finalize(stmt_); }

    // Prepares the first statement of `sql`; the rest of the text is ignored.
    static Result<Statement> prepare(sqlite3* db, std::string_view sql);
    // The same for a statement that runs inside a transaction the caller holds: one that would
    // begin, end or split a transaction (BEGIN, COMMIT, END, ROLLBACK, SAVEPOINT, RELEASE) is
    // refused ("not authorized"), since it would commit or undo part of the caller's work.
    static Result<Statement> prepare_in_transaction(sqlite3* db, std::string_view sql);

    sqlite3_stmt* get() const { return stmt_; }

private:
    explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
    sqlite3_stmt* stmt_ = nullptr;
};

// The connection's authorizer: ATTACH is refused on every connection, since the statement text
// comes from the page and an attached file can be any path, created on the spot.
void install_authorizer(sqlite3* db);

// Runs every statement of `sql` in order, stopping at the first failure.
Status exec_script(sqlite3* db, const std::string& sql);

// Runs `body` inside a savepoint: released when it succeeds, rolled back when it fails. Nests.
template <class Body>
Status in_transaction(sqlite3* db, Body&& body) {
    if (auto begun = exec_script(db, "SAVEPOINT kova_step"); !begun) return begun;
    Status outcome = body();
    if (outcome) outcome = exec_script(db, "RELEASE kova_step");
    if (!outcome) {
        exec_script(db, "ROLLBACK TO kova_step");
        exec_script(db, "RELEASE kova_step");
    }
    return outcome;
}

}  // namespace kova::db
