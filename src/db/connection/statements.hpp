#pragma once
// The statement operations behind the database commands: each checks a connection out of the
// active pool, turns foreign-key enforcement off on it, and runs the first statement of `sql`.
#include "framework/result.hpp"

#include <string>
#include <vector>

namespace kova::db {

struct BatchStatement {
    std::string sql;
    Json params;  // array
};

// How `query` answers its rows: as objects, or as {"columns": [names], "rows": [[values]]} with the
// names once and each row's values in their order. A large answer is a third smaller that way, and
// the page reads it faster than the same rows as objects.
enum class RowShape { Objects, Columns };

// All rows (keys in byte order), in the order SQLite returns them.
Result<Json> query(const std::string& sql, const Json& params, RowShape shape = RowShape::Objects);

// The first row object, or null; every row is still read.
Result<Json> query_one(const std::string& sql, const Json& params);

// SQLite's count of rows changed by the statement.
Result<std::int64_t> execute(const std::string& sql, const Json& params);

// All statements in one deferred transaction: either every one of them takes effect or none.
Status execute_batch(const std::vector<BatchStatement>& statements);

}  // namespace kova::db
