/*
 * Runs SQL text with JSON parameters on a pooled connection and answers with JSON rows or a change
 * count. Reads go through read_rows, which leases statements from the connection's cache; execute
 * and the batches go through run_prepared with statements they own. OpenBatch keeps its connection
 * and prepared statements in State between calls: begin, then run as often as needed, then commit,
 * and execute_batch is that sequence in one call. The inner helpers return bare reasons where
 * their callers add different prefixes.
 */
#include "db/connection/statements.hpp"

#include "db/connection/params.hpp"
#include "db/connection/pool.hpp"
#include "db/connection/rows.hpp"
#include "db/connection/sqlite.hpp"
#include "db/connection/statement_cache.hpp"

#include <optional>
#include <string_view>
#include <unordered_map>

namespace kova::db {
namespace {

// Check-out and the per-command connection setting shared by every statement operation.
Result<PooledConnection> configured_connection() {
    auto connection = get_connection();
    if (!connection) return connection;
    // Through the connection's setting rather than the pragma: the pragma expires every statement the connection
    // keeps prepared, even when the setting is already off, so each read would prepare its statements anew.
    if (sqlite3_db_config(connection->get(), SQLITE_DBCONFIG_ENABLE_FKEY, 0, nullptr) != SQLITE_OK)
        return error("Configure connection failed: " + sqlite_error(connection->get()));
    return connection;
}

// Reads every row on `db`; `first_only` keeps just the first of them.
Result<Json> read_rows(sqlite3* db, const std::string& sql, const Json& params, bool first_only, RowShape shape) {
    const auto values = json_to_sql_params(params);

    auto stmt = statement_cache::take(db, sql);
    if (!stmt) return error("Prepare failed: " + stmt.error());
    if (auto bound = bind_params(stmt->get(), values); !bound) return error("Query failed: " + bound.error());

    // A single row is answered as an object whatever shape was asked for.
    const bool columns = shape == RowShape::Columns && !first_only;
    Json rows = Json::array();
    // Read after the first step: a kept statement that SQLite prepares again for a changed schema has its new
    // columns only from then on.
    std::optional<RowLayout> layout;
    // Moves the rows out, so it can be called once only, and the columns shape needs `layout` set
    // before the call.
    auto answer = [&]() -> Json {
        if (first_only) return rows.empty() ? Json(nullptr) : std::move(rows.front());
        if (!columns) return std::move(rows);
        Json names = Json::array();
        for (const auto& entry : *layout) names.push_back(entry.first);
        return Json{{"columns", std::move(names)}, {"rows", std::move(rows)}};
    };
    // Starts as done so that a text without a statement skips the loop and counts as an empty
    // result: null for `first_only`, else no rows.
    int rc = SQLITE_DONE;
    while (stmt->get() && (rc = sqlite3_step(stmt->get())) == SQLITE_ROW) {
        if (!layout) layout = row_layout(stmt->get());
        // Stepping on to the end means that an error in a later row still fails the query, even
        // though the first row was read.
        if (first_only && !rows.empty()) continue;
        rows.push_back(columns ? read_row_values(stmt->get(), *layout) : read_row(stmt->get(), *layout));
    }
    if (rc != SQLITE_DONE) return error("Row error: " + sqlite_error(db));
    // With no rows the loop never set the layout; taking it here lets an empty answer still name
    // its columns, as in {"columns": ["id"], "rows": []}.
    if (!layout) layout = row_layout(stmt->get());
    return answer();
}

Result<Json> collect_rows(const std::string& sql, const Json& params, bool first_only, RowShape shape = RowShape::Objects) {
    auto connection = configured_connection();
    if (!connection) return Error{connection.error()};
    // read_rows ends its lease before it returns, so the statement is reset while this function
    // still holds the connection.
    return read_rows(connection->get(), sql, params, first_only, shape);
}

// Runs a prepared statement once with `values`; the failure text carries no prefix.
Result<std::int64_t> run_prepared(sqlite3* db, sqlite3_stmt* stmt, const std::vector<SqlValue>& values) {
    if (auto bound = bind_params(stmt, values); !bound) return Error{bound.error()};
    if (!stmt) return std::int64_t{0};
    // Stays the answer when the step yields a row, as a SELECT does; the other two cases replace
    // it.
    Result<std::int64_t> outcome = error("the statement returned rows; use a query for it");
    switch (sqlite3_step(stmt)) {
        case SQLITE_DONE: outcome = std::int64_t(sqlite3_changes64(db)); break;
        case SQLITE_ROW: break;
        // The reason is copied into the outcome before the reset makes another call on the
        // statement.
        default: outcome = error(sqlite_error(db));
    }
    sqlite3_reset(stmt);  // ready for the next run, and no longer holding its read
    return outcome;
}

Result<std::int64_t> run_once(sqlite3* db, const std::string& sql, const std::vector<SqlValue>& values) {
    auto stmt = Statement::prepare(db, sql);
    if (!stmt) return Error{stmt.error()};
    return run_prepared(db, stmt->get(), values);
}

}  // namespace

Result<Json> query(const std::string& sql, const Json& params, RowShape shape) { return collect_rows(sql, params, false, shape); }

Result<Json> query_one(const std::string& sql, const Json& params) { return collect_rows(sql, params, true); }

Result<Json> query_all(const std::vector<BatchStatement>& statements) {
    auto connection = configured_connection();
    if (!connection) return Error{connection.error()};
    sqlite3* db = connection->get();
    // One read transaction: every statement sees the same state of the file, none sees a write half done.
    if (auto begun = exec_script(db, "BEGIN DEFERRED"); !begun) return error("Transaction start failed: " + begun.error());
    Json answers = Json::array();
    for (std::size_t i = 0; i < statements.size(); ++i) {
        auto rows = read_rows(db, statements[i].sql, statements[i].params, false, RowShape::Columns);
        if (!rows) {
            (void)exec_script(db, "ROLLBACK");
            // The index counts from zero, so a bad third statement answers "Statement 2: Prepare
            // failed: ...". The reason was copied when the read failed, so the rollback cannot
            // change it.
            return error("Statement " + std::to_string(i) + ": " + rows.error());
        }
        answers.push_back(std::move(*rows));
    }
    // A failed COMMIT can leave the transaction open; the rollback keeps it from staying on the
    // connection after this call.
    if (auto ended = exec_script(db, "COMMIT"); !ended) {
        (void)exec_script(db, "ROLLBACK");
        return error("Transaction end failed: " + ended.error());
    }
    return answers;
}

Result<std::int64_t> execute(const std::string& sql, const Json& params) {
    auto connection = configured_connection();
    if (!connection) return Error{connection.error()};
    auto changed = run_once(connection->get(), sql, json_to_sql_params(params));
    if (!changed) return error("Execute failed: " + changed.error());
    return changed;
}

// Members are destroyed in reverse order, so the statements are finalised before the connection is
// given up. Keep `connection` declared first.
struct OpenBatch::State {
    PooledConnection connection;
    // Keyed by the text itself: the statements of one part are gone when the next part arrives.
    std::unordered_map<std::string, Statement> prepared;
};

OpenBatch::OpenBatch(std::unique_ptr<State> state) : state_(std::move(state)) {}

// Does nothing after a commit or a failed run, since both have already cleared open_.
OpenBatch::~OpenBatch() { rollback(); }

Result<std::unique_ptr<OpenBatch>> OpenBatch::begin() {
    auto connection = configured_connection();
    if (!connection) return Error{connection.error()};
    if (auto begun = exec_script(connection->get(), "BEGIN DEFERRED"); !begun)
        return error("Transaction start failed: " + begun.error());
    // The constructor is private, out of reach of std::make_unique, hence the plain new.
    return std::unique_ptr<OpenBatch>(new OpenBatch(std::make_unique<State>(State{std::move(*connection), {}})));
}

Status OpenBatch::run(const std::vector<BatchStatement>& statements) {
    if (!open_) return error("Batch execute failed: the batch was already ended");
    sqlite3* db = state_->connection.get();
    for (const auto& statement : statements) {
        auto found = state_->prepared.find(statement.sql);
        if (found == state_->prepared.end()) {
            // Prepared only when its turn comes, so a statement can use a table that an earlier
            // one in the batch created.
            auto stmt = Statement::prepare_in_transaction(db, statement.sql);
            if (!stmt) {
                rollback();
                return error("Batch execute failed: " + stmt.error());
            }
            found = state_->prepared.emplace(statement.sql, std::move(*stmt)).first;
        }
        if (auto changed = run_prepared(db, found->second.get(), json_to_sql_params(statement.params)); !changed) {
            // This finalises the statement `found` refers to, so `found` must not be used
            // afterwards; `changed` holds its own copy of the reason.
            rollback();
            return error("Batch execute failed: " + changed.error());
        }
    }
    return ok_status();
}

Status OpenBatch::commit() {
    if (!open_) return error("Transaction commit failed: the batch was already ended");
    sqlite3* db = state_->connection.get();
    state_->prepared.clear();
    // Cleared before the COMMIT, so the batch counts as ended even when that fails, and neither
    // the destructor nor a second commit tries again.
    open_ = false;
    if (auto committed = exec_script(db, "COMMIT"); !committed) {
        // A busy database leaves the transaction open after a failed COMMIT, while some errors
        // make SQLite roll back by itself. Autocommit is off only in the first case, when there is
        // still something to roll back.
        if (!sqlite3_get_autocommit(db)) exec_script(db, "ROLLBACK");
        return error("Transaction commit failed: " + committed.error());
    }
    return ok_status();
}

// Can be called repeatedly: only the first call on an open batch acts. The result of ROLLBACK is
// ignored because SQLite may already have ended the transaction after an error such as a full
// disk. The connection stays with State until the batch is destroyed.
void OpenBatch::rollback() {
    if (!open_) return;
    open_ = false;
    state_->prepared.clear();
    exec_script(state_->connection.get(), "ROLLBACK");
}

Status execute_batch(const std::vector<BatchStatement>& statements) {
    auto batch = OpenBatch::begin();
    if (!batch) return Error{batch.error()};
    // A failed run has rolled back already, so its reason is passed on as it is.
    if (auto done = (*batch)->run(statements); !done) return done;
    return (*batch)->commit();
}

}  // namespace kova::db
