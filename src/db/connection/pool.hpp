#pragma once
// The active database and its connection pool.
#include "db/connection/connection_pool.hpp"
#include "framework/result.hpp"

#include <optional>
#include <string>

namespace kova::db {

// Opens (creating and migrating as needed) kova.db without an account, or kova-<id>.db, and makes
// it the active database. A failure keeps the previous database active.
Status init_db_with_account(const std::optional<std::string>& account_id);

// Checks a connection out of the active database's pool. While the first open announced with
// expect_first_open() is under way, waits for it instead of failing with "Database not initialized".
Result<PooledConnection> get_connection();

// Announces that the first database is being opened elsewhere (on the writing lane at start-up);
// the next init_db_with_account, successful or not, ends the wait.
void expect_first_open();

}  // namespace kova::db
