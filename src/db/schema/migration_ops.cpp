/*
 * Provides schema steps for migrations that can be run again without harm to a schema already
 * changed. The column and rename steps first ask has_table and has_column what exists, and succeed
 * without a change when the work is done or the table to change is absent. Names placed in SQL
 * text pass through quote_identifier first, because SQLite cannot bind an identifier as a
 * parameter. A lookup that fails is returned as an error, never taken as "missing".
 */
#include "db/schema/migration_ops.hpp"

#include "db/connection/sqlite.hpp"
#include "db/schema/schema_script.hpp"

#include <cctype>

namespace kova::db {
namespace {

constexpr std::string_view kExpressionDefault = " DEFAULT (";

// The identifier in double quotes; only letters, digits and '_' are accepted.
Result<std::string> quote_identifier(std::string_view name) {
    if (name.empty()) return error("empty identifier");
    // Unsigned, because std::isalnum is undefined for the negative values a plain char can hold.
    for (unsigned char c : name)
        if (!(std::isalnum(c) || c == '_')) return error("unexpected identifier " + std::string(name));
    return "\"" + std::string(name) + "\"";
}

Result<bool> table_has_rows(sqlite3* db, const std::string& quoted_table) {
    auto stmt = Statement::prepare(db, "SELECT EXISTS(SELECT 1 FROM " + quoted_table + ")");
    if (!stmt) return Error{stmt.error()};
    // EXISTS yields exactly one row, so any other result is a failure.
    if (sqlite3_step(stmt->get()) != SQLITE_ROW) return error(sqlite_error(db));
    return sqlite3_column_int(stmt->get(), 0) != 0;
}

}  // namespace

Status run(sqlite3* db, std::string_view sql) { return exec_script(db, std::string(sql)); }

Result<bool> has_table(sqlite3* db, std::string_view table) {
    auto stmt = Statement::prepare(db, "SELECT EXISTS(SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1)");
    if (!stmt) return Error{stmt.error()};
    // SQLITE_STATIC makes no copy; the caller's text outlives the statement, which is finalised on
    // return.
    sqlite3_bind_text(stmt->get(), 1, table.data(), static_cast<int>(table.size()), SQLITE_STATIC);
    if (sqlite3_step(stmt->get()) != SQLITE_ROW) return error(sqlite_error(db));
    return sqlite3_column_int(stmt->get(), 0) != 0;
}

// An unknown table gives no rows and so answers false, the same as a missing column;
// add_column_if_missing therefore asks has_table first. Names are compared byte for byte, case
// included.
Result<bool> has_column(sqlite3* db, std::string_view table, std::string_view column) {
    auto quoted = quote_identifier(table);
    if (!quoted) return Error{quoted.error()};
    auto stmt = Statement::prepare(db, "PRAGMA table_info(" + *quoted + ")");
    if (!stmt) return Error{stmt.error()};
    int rc;
    while ((rc = sqlite3_step(stmt->get())) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt->get(), 1));
        if (name && column == name) return true;
    }
    if (rc != SQLITE_DONE) return error(sqlite_error(db));
    return false;
}

Status add_column_if_missing(sqlite3* db, std::string_view table, std::string_view column, std::string_view definition) {
    auto exists = has_table(db, table);
    if (!exists) return Error{exists.error()};
    if (!*exists) return ok_status();
    auto present = has_column(db, table, column);
    if (!present) return Error{present.error()};
    if (*present) return ok_status();

    auto quoted_table = quote_identifier(table);
    auto quoted_column = quote_identifier(column);
    if (!quoted_table) return Error{quoted_table.error()};
    if (!quoted_column) return Error{quoted_column.error()};
    const std::string alter = "ALTER TABLE " + *quoted_table + " ADD COLUMN " + *quoted_column + " ";

    const auto expression_at = definition.find(kExpressionDefault);
    if (expression_at == std::string_view::npos) return run(db, alter + std::string(definition));
    // SQLite refuses to add a column with an expression default to a table that has rows, but
    // accepts it on an empty one, where the definition can be used unchanged.
    auto rows = table_has_rows(db, *quoted_table);
    if (!rows) return Error{rows.error()};
    if (!*rows) return run(db, alter + std::string(definition));

    const std::string_view base = definition.substr(0, expression_at);
    // Backs up one character to keep the opening parenthesis. For "INTEGER NOT NULL DEFAULT
    // (unixepoch())" the match is at 16, so the base is "INTEGER NOT NULL" and the expression
    // starts at 25: "(unixepoch())". All that follows goes into the UPDATE, so the default must
    // come last in the definition.
    const std::string_view expression = definition.substr(expression_at + kExpressionDefault.size() - 1);
    // Both steps stand or fall together: if the column stayed after a failed UPDATE, the next run
    // would find it present and never fill it. The constant 0 lets a NOT NULL column be added
    // before the rows get their values.
    return in_transaction(db, [&]() -> Status {
        if (auto added = run(db, alter + std::string(base) + " DEFAULT 0"); !added) return added;
        return run(db, "UPDATE " + *quoted_table + " SET " + *quoted_column + " = " + std::string(expression));
    });
}

Status add_columns(sqlite3* db, std::string_view table, std::string_view columns) {
    // Stops at the first failure; columns added before it stay unless the caller's transaction is
    // undone, and a later run skips them.
    for (const auto& c : read_column_lines(columns))
        if (auto added = add_column_if_missing(db, table, c.name, c.definition); !added) return added;
    return ok_status();
}

Status rename_table_if_needed(sqlite3* db, std::string_view from, std::string_view to) {
    auto target = has_table(db, to);
    if (!target) return Error{target.error()};
    // The target is checked first, so when both tables exist neither is touched.
    if (*target) return ok_status();
    auto source = has_table(db, from);
    if (!source) return Error{source.error()};
    if (!*source) return ok_status();
    auto quoted_from = quote_identifier(from);
    auto quoted_to = quote_identifier(to);
    if (!quoted_from) return Error{quoted_from.error()};
    if (!quoted_to) return Error{quoted_to.error()};
    return run(db, "ALTER TABLE " + *quoted_from + " RENAME TO " + *quoted_to);
}

}  // namespace kova::db
