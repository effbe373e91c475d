#pragma once
// The five database commands of the workspace.
#include "db/connection/statements.hpp"
#include "framework/result.hpp"

#include <optional>
#include <string>
#include <vector>

namespace kova::db {

// Opens the account's database, or kova.db when the id is absent or blank. Answers null.
Result<Json> db_init(const std::optional<std::string>& account_id);
Result<Json> db_query(const std::string& sql, const Json& params);
Result<Json> db_query_one(const std::string& sql, const Json& params);
Result<Json> db_execute(const std::string& sql, const Json& params);
Result<Json> db_execute_batch(const std::vector<BatchStatement>& statements);

// Reads the `statements` argument: each element an object with `sql` (text) and `params`
// (array), or an array of exactly those two. The error is the reason of the argument fault.
Result<std::vector<BatchStatement>> read_batch_statements(Json statements);

}  // namespace kova::db
