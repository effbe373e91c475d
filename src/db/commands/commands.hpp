#pragma once
// The database commands of the workspace.
#include "db/connection/statements.hpp"
#include "framework/result.hpp"

#include <optional>
#include <string>
#include <vector>

namespace kova::db {

// Opens the account's database, or kova.db when the id is absent or blank. Answers null.
Result<Json> db_init(const std::optional<std::string>& account_id);
Result<Json> db_query(const std::string& sql, const Json& params, RowShape shape = RowShape::Objects);
Result<Json> db_query_one(const std::string& sql, const Json& params);
// Several reads in one trip and one read transaction: an array of {"columns", "rows"}, one per statement.
Result<Json> db_query_all(const std::vector<BatchStatement>& statements);
Result<Json> db_execute(const std::string& sql, const Json& params);
Result<Json> db_execute_batch(const std::vector<BatchStatement>& statements);

// Reads the `statements` argument: each element an object with `sql` and `params` (array), or an
// array of exactly those two. `sql` is the statement's text or, when the call sends `sqlTexts`,
// may instead be the index of its text there: a batch that repeats a few statements thousands of
// times then carries each text once. The error is the reason of the argument fault.
Result<std::vector<BatchStatement>> read_batch_statements(Json statements, const Json* sql_texts = nullptr);

// The reason `sqlTexts` is unusable (not every element a string), or empty when it is fine.
std::string check_batch_sql_texts(const Json& sql_texts);

}  // namespace kova::db
