#pragma once
// A fixed-size pool of SQLite connections to one database file.
#include "framework/result.hpp"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <memory>

namespace kova::db {

class ConnectionPool;

// A connection checked out of a pool. It goes back to the pool when this handle is dropped, and
// keeps the pool alive until then, even when the pool has been replaced meanwhile.
class PooledConnection {
public:
    PooledConnection(std::shared_ptr<ConnectionPool> pool, sqlite3* db) : pool_(std::move(pool)), db_(db) {}
    PooledConnection(PooledConnection&& other) noexcept;
    PooledConnection& operator=(PooledConnection&&) = delete;
    PooledConnection(const PooledConnection&) = delete;
    ~PooledConnection();

    sqlite3* get() const { return db_; }

private:
    std::shared_ptr<ConnectionPool> pool_;
    sqlite3* db_;
};

struct PoolSettings {
    std::size_t size = 10;
    std::chrono::milliseconds busy_timeout{5000};
    std::chrono::seconds checkout_timeout{30};
    std::chrono::seconds max_lifetime{1800};
    std::chrono::seconds idle_timeout{600};
    std::chrono::seconds reap_interval{30};
};

// Builds a pool for `path` and opens all of its connections before returning. Each connection
// is opened read-write (creating the file, 0600, when missing), accepts URI names, has no
// per-connection mutex, waits up to the busy timeout on a locked file and runs
// "PRAGMA foreign_keys = OFF;" once.
Result<std::shared_ptr<ConnectionPool>> build_pool(const std::filesystem::path& path, const PoolSettings& settings = {});

// Waits up to the check-out timeout for a connection; a connection that fails validation is
// replaced by a new one.
Result<PooledConnection> check_out(const std::shared_ptr<ConnectionPool>& pool);

}  // namespace kova::db
