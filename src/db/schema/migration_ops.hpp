#pragma once
// The primitive shape checks and changes the migrations are made of. Table and column names
// come only from the program's own constants; they are checked and quoted all the same.
#include "framework/result.hpp"

#include <sqlite3.h>

#include <string_view>

namespace kova::db {

Result<bool> has_table(sqlite3* db, std::string_view table);
Result<bool> has_column(sqlite3* db, std::string_view table, std::string_view column);

// Adds the column when the table exists and lacks it. A default that is an expression cannot be
// added to a table that holds rows; such a column is added with the constant default 0 and the
// existing rows are given the expression's value, in one transaction.
Status add_column_if_missing(sqlite3* db, std::string_view table, std::string_view column, std::string_view definition);

// Adds each "name definition" line of `columns` with add_column_if_missing, in order.
Status add_columns(sqlite3* db, std::string_view table, std::string_view columns);

// Renames `from` to `to` when `to` does not exist and `from` does.
Status rename_table_if_needed(sqlite3* db, std::string_view from, std::string_view to);

// Runs one statement (or a batch) made of the program's constants.
Status run(sqlite3* db, std::string_view sql);

}  // namespace kova::db
