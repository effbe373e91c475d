#pragma once
// Result rows of a prepared statement as JSON objects.
#include "framework/result.hpp"

#include <sqlite3.h>

#include <string>
#include <utility>
#include <vector>

namespace kova::db {

// The columns of a statement in the order their members are written: names in ascending byte
// order, and for a name given twice only its rightmost column.
using RowLayout = std::vector<std::pair<std::string, int>>;

RowLayout row_layout(sqlite3_stmt* stmt);

// The current row: INTEGER -> integer; REAL -> number (NaN and infinities -> null); TEXT ->
// text when valid UTF-8, else null; BLOB -> standard base64 text; NULL -> null.
Json read_row(sqlite3_stmt* stmt, const RowLayout& layout);

// The same values as an array in the layout's order, for answers that name the columns once.
Json read_row_values(sqlite3_stmt* stmt, const RowLayout& layout);

}  // namespace kova::db
