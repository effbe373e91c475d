// Start-up stand-in until the connection pool is built: opening succeeds without a database.
#include "db/connection/pool.hpp"

namespace kova::db {

Status init_db_with_account(const std::optional<std::string>&) { return ok_status(); }

}  // namespace kova::db
