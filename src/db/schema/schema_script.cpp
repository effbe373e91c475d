/*
 * Holds the schema script as text compiled into the program and picks it apart with plain string
 * searches instead of an SQL parser. read_script_tables cuts the script into table names and
 * bodies, read_column_lines splits a body into columns, and create_table_statement puts a block
 * back together under a chosen name. The readers depend on the script's layout: one column per
 * line and a closing ");" at the start of its own line.
 */
#include "db/schema/schema_script.hpp"

namespace kova::db {
namespace {

constexpr std::string_view kScript =
#include "db/schema_sql.inc"
    ;

constexpr std::string_view kCreateTable = "CREATE TABLE IF NOT EXISTS ";

std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n\v\f");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n\v\f");
    return text.substr(first, last - first + 1);
}

std::string_view strip_trailing_commas(std::string_view text) {
    while (!text.empty() && text.back() == ',') text.remove_suffix(1);
    // Trims again, since removing the comma can uncover a space, as in "name TEXT ,".
    return trim(text);
}

bool is_constraint_word(std::string_view word) {
    return word == "CHECK" || word == "UNIQUE" || word == "PRIMARY" || word == "FOREIGN" || word == "CONSTRAINT";
}

}  // namespace

std::string_view schema_sql() { return kScript; }

std::vector<ScriptColumn> read_column_lines(std::string_view body) {
    std::vector<ScriptColumn> columns;
    while (!body.empty()) {
        const auto end = body.find('\n');
        std::string_view line = body.substr(0, end);
        body = end == std::string_view::npos ? std::string_view{} : body.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The comment goes before the comma is stripped: "name TEXT, -- note" has its comma at the
        // end only once the note is cut.
        if (const auto comment = line.find("--"); comment != std::string_view::npos) line = line.substr(0, comment);
        line = strip_trailing_commas(trim(line));
        if (line.empty()) continue;
        const auto gap = line.find_first_of(" \t");
        const std::string_view name = line.substr(0, gap);
        // A line of a single word has no definition to return and is skipped like a constraint.
        if (is_constraint_word(name) || gap == std::string_view::npos) continue;
        const std::string_view definition = trim(line.substr(gap));
        if (definition.empty()) continue;
        columns.push_back({std::string(name), std::string(definition)});
    }
    return columns;
}

std::vector<ScriptTable> read_script_tables(std::string_view script) {
    std::vector<ScriptTable> tables;
    std::size_t at = 0;
    while ((at = script.find(kCreateTable, at)) != std::string_view::npos) {
        const std::size_t name_start = at + kCreateTable.size();
        const std::size_t open = script.find('(', name_start);
        if (open == std::string_view::npos) break;
        // The line break in the pattern keeps a parenthesis inside a column, such as DEFAULT
        // (...), from ending the block early.
        const std::size_t close = script.find("\n);", open);
        if (close == std::string_view::npos) break;
        tables.push_back({std::string(trim(script.substr(name_start, open - name_start))),
                          std::string(script.substr(open + 1, close - open - 1))});
        at = close;
    }
    return tables;
}

std::optional<std::string> create_table_statement(std::string_view table, std::string_view as_name) {
    // Asking for auth_accounts as auth_accounts_v2 gives "CREATE TABLE IF NOT EXISTS
    // auth_accounts_v2 (" followed by the unchanged body.
    for (const auto& t : read_script_tables(kScript))
        if (t.name == table) return std::string(kCreateTable) + std::string(as_name) + " (" + t.body + "\n);";
    return std::nullopt;
}

}  // namespace kova::db
