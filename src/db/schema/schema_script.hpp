#pragma once
// The schema script built into the program, and the reader of its table blocks.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kova::db {

// The whole script: every table and index of a current database, each statement idempotent.
std::string_view schema_sql();

struct ScriptColumn {
    std::string name;
    std::string definition;
};

// Column lines "name definition[,]" with "--" comments; table constraint lines (CHECK, UNIQUE,
// PRIMARY, FOREIGN, CONSTRAINT) and empty lines are skipped.
std::vector<ScriptColumn> read_column_lines(std::string_view body);

struct ScriptTable {
    std::string name;
    std::string body;  // the text between "(" and the closing line ");"
};

// Each "CREATE TABLE IF NOT EXISTS <name> (" block of `script`, in order.
std::vector<ScriptTable> read_script_tables(std::string_view script);

// The script's statement for `table`, creating the table under the name `as_name`.
std::optional<std::string> create_table_statement(std::string_view table, std::string_view as_name);

}  // namespace kova::db
