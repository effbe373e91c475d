#pragma once
// Read statements kept prepared on each pooled connection. A page's read sends the same few texts
// again and again, and preparing its people lookup (a chain of CTEs over six tables) took longer
// than running it. A statement whose schema changed meanwhile is prepared again by SQLite itself.
#include "framework/result.hpp"

#include <sqlite3.h>

#include <string_view>

namespace kova::db::statement_cache {

// A cached statement in use; reset, unbound and back in the cache when it goes out of scope.
// `get()` is null for a text that holds no statement.
class Lease {
public:
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Lease(Lease&& other) noexcept : stmt_(other.stmt_) { other.stmt_ = nullptr; }
    Lease& operator=(Lease&&) = delete;
    ~Lease();

    sqlite3_stmt* get() const { return stmt_; }

private:
    friend Result<Lease> take(sqlite3* db, std::string_view sql);
    explicit Lease(sqlite3_stmt* stmt) : stmt_(stmt) {}
    sqlite3_stmt* stmt_ = nullptr;
};

// The statement for the first statement of `sql` on `db`, prepared the first time the connection
// sees the text. One thread at a time per connection, as the pool hands them out.
Result<Lease> take(sqlite3* db, std::string_view sql);

// Finalises what `db` holds; called before the connection closes (a new connection may later get
// the same address).
void forget(sqlite3* db);

}  // namespace kova::db::statement_cache
