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

// The first open at start failed (a full disk, an unreadable folder): the program runs on, and every
// check-out answers this reason until an open succeeds.
void mark_unavailable(const std::string& reason);

// A damaged database file that the last opens replaced: the name it was moved aside to and how many
// unsent messages the fresh file took over. Answered once, then forgotten.
struct Recovery {
    std::string moved_to;
    std::size_t carried = 0;
};
std::optional<Recovery> take_recovery();

// Checks a connection out of the active database's pool. While the first open announced with
// expect_first_open() is under way, waits for it instead of failing with "Database not initialized".
Result<PooledConnection> get_connection();

// Announces that the first database is being opened elsewhere (on the writing lane at start-up);
// the next init_db_with_account, successful or not, ends the wait.
void expect_first_open();

}  // namespace kova::db
