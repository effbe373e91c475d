#include "db/connection/sqlite.hpp"

namespace kova::db {

std::string sqlite_error(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

Result<Statement> Statement::prepare(sqlite3* db, std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return error(sqlite_error(db));
    }
    return Statement(stmt);
}

Status exec_script(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return ok_status();
    std::string text = message ? message : sqlite_error(db);
    sqlite3_free(message);
    return error(text);
}

}  // namespace kova::db
