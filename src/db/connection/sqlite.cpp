/*
 * Wraps SQLite's prepare, script and error calls so that a failure comes back as a Result with
 * SQLite's own text. The one authorizer callback judges a prepare by a thread-local flag, which
 * prepare_in_transaction raises just around its call to prepare. The flag has no effect on a
 * connection that did not get install_authorizer first.
 */
#include "db/connection/sqlite.hpp"

namespace kova::db {
namespace {

// Set while a statement of a caller's transaction is prepared on this thread; the authorizer is
// called during the prepare, on the same thread.
thread_local bool preparing_in_transaction = false;

int authorize(void*, int action, const char*, const char*, const char*, const char*) {
    switch (action) {
        case SQLITE_ATTACH: return SQLITE_DENY;
        case SQLITE_TRANSACTION:
        case SQLITE_SAVEPOINT: return preparing_in_transaction ? SQLITE_DENY : SQLITE_OK;
        default: return SQLITE_OK;
    }
}

}  // namespace

bool use_small_page_caches() { return sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0) == SQLITE_OK; }

void install_authorizer(sqlite3* db) { sqlite3_set_authorizer(db, authorize, nullptr); }

std::string sqlite_error(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

Result<Statement> Statement::prepare(sqlite3* db, std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        // On failure `stmt` is null and finalising null does nothing, so the connection's error
        // text is still that of the prepare.
        sqlite3_finalize(stmt);
        return error(sqlite_error(db));
    }
    return Statement(stmt);
}

Result<Statement> Statement::prepare_in_transaction(sqlite3* db, std::string_view sql) {
    preparing_in_transaction = true;
    auto prepared = prepare(db, sql);
    preparing_in_transaction = false;
    return prepared;
}

Status exec_script(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return ok_status();
    std::string text = message ? message : sqlite_error(db);
    // The text was copied above because this frees SQLite's buffer; a null message is accepted.
    sqlite3_free(message);
    return error(text);
}

}  // namespace kova::db
