#pragma once
// JSON parameters to SQLite values, and binding them to a prepared statement.
#include "framework/result.hpp"

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace kova::db {

// The SQLite value a JSON parameter becomes. Text holds bytes and may contain NUL.
using SqlValue = std::variant<std::monostate, std::int64_t, double, std::string>;

// null -> NULL; booleans -> 1/0; integers within 64 bits -> INTEGER; other numbers -> REAL;
// text -> TEXT; a valid text wrapper -> its decoded TEXT; any other array or object -> its
// compact JSON text with object keys in byte order.
SqlValue json_to_sql(const Json& value);

std::vector<SqlValue> json_to_sql_params(const Json& params);

// Binds by position (named placeholders take the index SQLite gives them). The number of values
// must equal the statement's parameter count.
Status bind_params(sqlite3_stmt* stmt, const std::vector<SqlValue>& values);

}  // namespace kova::db
