#include "db/connection/statement_cache.hpp"

#include "db/connection/sqlite.hpp"

#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

namespace kova::db::statement_cache {
namespace {

// Per connection; the least recently used text goes first. The page sends a handful of texts; a
// bound keeps texts built with their values inline from piling up.
constexpr std::size_t kKept = 24;

struct Kept {
    std::list<std::pair<std::string, sqlite3_stmt*>> recent;  // most recent first

    ~Kept() {
        for (auto& entry : recent) sqlite3_finalize(entry.second);
    }
};

struct Connections {
    std::mutex mutex;
    std::unordered_map<sqlite3*, std::unique_ptr<Kept>> kept;
};

Connections& connections() {
    static Connections value;
    return value;
}

// The connection's cache; only its own thread of the moment touches what is inside.
Kept& kept_for(sqlite3* db) {
    auto& all = connections();
    std::lock_guard lock(all.mutex);
    auto& kept = all.kept[db];
    if (!kept) kept = std::make_unique<Kept>();
    return *kept;
}

}  // namespace

Lease::~Lease() {
    if (!stmt_) return;
    sqlite3_reset(stmt_);  // also ends the read it may hold
    sqlite3_clear_bindings(stmt_);
}

Result<Lease> take(sqlite3* db, std::string_view sql) {
    Kept& kept = kept_for(db);
    for (auto it = kept.recent.begin(); it != kept.recent.end(); ++it) {
        if (it->first != sql) continue;
        kept.recent.splice(kept.recent.begin(), kept.recent, it);
        return Lease(it->second);
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db, sql.data(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return error(sqlite_error(db));
    }
    if (!stmt) return Lease(nullptr);
    kept.recent.emplace_front(std::string(sql), stmt);
    if (kept.recent.size() > kKept) {
        sqlite3_finalize(kept.recent.back().second);
        kept.recent.pop_back();
    }
    return Lease(stmt);
}

void forget(sqlite3* db) {
    std::unique_ptr<Kept> gone;
    auto& all = connections();
    std::lock_guard lock(all.mutex);
    if (auto found = all.kept.find(db); found != all.kept.end()) {
        gone = std::move(found->second);
        all.kept.erase(found);
    }
}

}  // namespace kova::db::statement_cache
