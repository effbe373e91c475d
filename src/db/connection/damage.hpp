#pragma once
// A database file SQLite cannot use (a damaged header, a truncated file, damaged pages): told apart
// from other failures, moved aside for diagnosis under a name with the time, and searched for the
// messages that never reached the backend, which the fresh file takes over.
#include "framework/result.hpp"

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kova::db::damage {

// Whether an open, a query or a check failed because the file itself is damaged.
bool is_damage(const std::string& failure);

// Runs "PRAGMA quick_check"; an answer other than "ok" is a failure naming the first problem.
Status quick_check(sqlite3* db);

// Whether a failure means the disk (or the user's quota) is full.
bool is_disk_full(const std::string& failure);

// The unsent messages (status sending or failed) that can still be read: each row as its column
// names and values. Reading stops at the first damaged page; what came before it is kept.
struct Row {
    std::vector<std::string> columns;
    std::vector<std::string> values;
    std::vector<bool> nulls;
    std::vector<int> types;
};
std::vector<Row> read_unsent(const std::filesystem::path& path);

// Renames the file and its journals to "<name>.damaged-<YYYYMMDD-HHMMSS>[-wal|-shm]"; answers the new name.
Result<std::filesystem::path> move_aside(const std::filesystem::path& path);

// Inserts the rows into the messages of a fresh file, keeping only the columns it has; answers how many went in.
std::size_t carry_over(sqlite3* db, const std::vector<Row>& rows);

}  // namespace kova::db::damage
