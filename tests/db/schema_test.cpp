// The built-in schema script and its reader, checked against what SQLite makes of the script.
#include "db/schema/schema_script.hpp"
#include "db_support.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace kova::db {
namespace {

using testing::sqlite_cli;

class SchemaScript : public ::testing::Test {
protected:
    testing::TempDataHome home_;
    // Built from home_, so it has to be declared after it: members are initialized in that order.
    std::filesystem::path file_ = home_.root() / "script.db";
};

TEST_F(SchemaScript, CreatesThirtyEightTablesAndFortyOneIndexesAndIsIdempotent) {
    const std::string script(schema_sql());
    sqlite_cli(file_, script);
    const std::string once = sqlite_cli(file_, ".schema");
    // SQLite's own entries, such as the automatic indexes behind primary keys, have names that
    // begin with sqlite_ and are left out of the counts.
    EXPECT_EQ(sqlite_cli(file_, "SELECT type, count(*) FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' GROUP BY type;"),
              "index|41\ntable|38\n");
    // Automatic indexes have no SQL text, so this lists only partial indexes that the script
    // itself makes.
    EXPECT_EQ(sqlite_cli(file_, "SELECT name FROM sqlite_master WHERE type = 'index' AND sql LIKE '%WHERE%';"),
              "idx_sync_queue_pending\n");
    EXPECT_EQ(sqlite_cli(file_, "SELECT count(*) FROM pragma_table_info('chat_rooms') WHERE name = 'has_failed';"), "1\n");
    sqlite_cli(file_, script);
    EXPECT_EQ(sqlite_cli(file_, ".schema"), once);
}

TEST_F(SchemaScript, ReaderFindsEveryColumnSQLiteFinds) {
    sqlite_cli(file_, std::string(schema_sql()));
    const auto tables = read_script_tables(schema_sql());
    // Checked first, since the loop below would pass over an empty list without testing anything.
    ASSERT_EQ(tables.size(), 38u);
    for (const auto& table : tables) {
        std::string read;
        for (const auto& column : read_column_lines(table.body)) read += column.name + "\n";
        EXPECT_EQ(read, sqlite_cli(file_, "SELECT name FROM pragma_table_info('" + table.name + "');")) << table.name;
    }
}

// Comments, blank lines, key constraints and a name without a definition yield no column, and
// carriage returns and closing commas are cut off, even two commas in a row. Commas within
// parentheses stay, as in the strftime default. The last line is a column although its name looks
// like the start of a key constraint.
TEST(ColumnLines, FollowTheScriptLayout) {
    const auto columns = read_column_lines(
        "  id TEXT PRIMARY KEY,\r\n"
        "  -- 同步字段\n"
        "  tags TEXT, -- JSON array\n"
        "  lonely\n"
        "\n"
        "  updated_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now') * 1000),,\n"
        "  PRIMARY KEY (id, tags),\n"
        "  FOREIGN KEY (id) REFERENCES x(id),\n"
        "  primary TEXT\n");
    std::ostringstream read;
    for (const auto& c : columns) read << c.name << "=" << c.definition << ";";
    EXPECT_EQ(read.str(),
              "id=TEXT PRIMARY KEY;tags=TEXT;updated_at=INTEGER NOT NULL DEFAULT (strftime('%s', 'now') * 1000);"
              "primary=TEXT;");
}

TEST(CreateTableStatement, RenamesTheScriptsBlock) {
    auto statement = create_table_statement("auth_accounts", "auth_accounts_v2");
    ASSERT_TRUE(statement.has_value());
    // Only the name changes: the block keeps IF NOT EXISTS and runs to its closing bracket. An
    // unknown table gives no statement.
    EXPECT_EQ(statement->rfind("CREATE TABLE IF NOT EXISTS auth_accounts_v2 (\n  id TEXT PRIMARY KEY,", 0), 0u);
    EXPECT_TRUE(statement->ends_with("updated_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now') * 1000)\n);"));
    EXPECT_FALSE(create_table_statement("nothing", "nothing").has_value());
}

}  // namespace
}  // namespace kova::db
