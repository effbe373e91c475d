#pragma once
// Brings a database file of any earlier shape to the shape of the schema script without losing
// rows. Every step checks the file first and does nothing when it is already done, so the whole
// sequence runs on every open.
#include "framework/result.hpp"

#include <sqlite3.h>

namespace kova::db {

// Runs the steps in order; the first failing statement ends the sequence with its error.
Status apply_migrations(sqlite3* db);

}  // namespace kova::db
