// Old database files built by the sqlite3 shell from the scripts under fixtures/, opened through
// the active-database switch, and read back with the shell.
#include "db/commands/commands.hpp"
#include "db/schema/migrations.hpp"
#include "db_support.hpp"

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace kova::db {
namespace {

using testing::build_fixture;
using testing::file_bytes;
using testing::sqlite_cli;

// Tables with their columns and declared types, and the named indexes with their tables.
constexpr std::string_view kShape =
    "SELECT m.name, p.name, p.type FROM sqlite_master m, pragma_table_info(m.name) p "
    "WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite_%' ORDER BY 1, 2;"
    "SELECT name, tbl_name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY 1;";

class Migrations : public ::testing::Test {
protected:
    // The name must match the file db_init opens for the account, or a fixture built here would
    // never reach the migrations.
    std::filesystem::path file(const std::string& account) { return home_.data_dir() / ("kova-" + account + ".db"); }
    std::string cli(const std::string& account, std::string_view sql) { return sqlite_cli(file(account), sql); }
    void open(const std::string& account) {
        auto opened = db_init(account);
        ASSERT_TRUE(opened.ok()) << opened.error();
    }
    // The shape of a file the current version creates from nothing.
    std::string fresh_shape() {
        // The reference is a file made by the same code, so a schema change needs no edit here.
        // This makes "fresh" the active account; the shell reads the other files by path and is
        // unaffected.
        open("fresh");
        return cli("fresh", kShape);
    }
    testing::TempDataHome home_;
};

TEST_F(Migrations, BringAnEarlyFileToTheCurrentShapeWithoutLosingRows) {
    build_fixture(file("legacy"), "legacy_early.sql");
    open("legacy");
    // The shape sorts columns by name, so a column appended by a migration may stand elsewhere in
    // the table than in a new file.
    EXPECT_EQ(cli("legacy", kShape), fresh_shape());

    struct Check {
        const char* sql;
        const char* rows;
    };
    // Filled-in times are compared with a threshold and print 1 or 0, so the expected text does
    // not hang on when the test runs. The shell prints NULL as nothing, so u2|||0|0|1 shows no
    // name and no mobile. An expected empty string means that none of the listed tables and
    // indexes is left.
    const Check checks[] = {
        {"SELECT id, customer, channel, updated_at FROM tenant_conversations ORDER BY id;",
         "c1|Amy|line|1700000000001\nc2|小明|facebook|1700000000003\n"},
        {"SELECT id, conversation_id, content FROM tenant_messages ORDER BY id;", "tm1|c1|hello\ntm2|c1|hi\ntm3|c2|你好\n"},
        {"SELECT id, agent_name, unread_count, has_failed FROM chat_rooms ORDER BY id;", "r1|agent-7|2|0\nr2||0|0\n"},
        {"SELECT id, business_id FROM tasks ORDER BY id;", "t1|t1\nt2|t2\n"},
        {"SELECT member_id, name FROM tenant_members;", "m1|Agent Amy\n"},
        {"SELECT tenant_id, service_number_id, assistant_id, name FROM tenant_assistant_cache ORDER BY assistant_id;",
         "ten1|sn1|m2|Helper\nten1|sn2|m4|Bot\n"},
        {"SELECT id, name, mobile, is_mute, is_initial, updated_at > 1600000000000 FROM auth_accounts ORDER BY id;",
         "u1|Amy|0912000000|0|0|1\nu2|||0|0|1\n"},
        {"SELECT count(*) FROM auth_sessions;", "0\n"},
        {"SELECT id, name, color, created_at > 1600000000000, updated_at > 1600000000000 FROM labels ORDER BY id;",
         "l1|VIP|#f00|1|1\nl2|New||1|1\n"},
        {"SELECT label_id, contact_id, updated_at > 1600000000000 FROM contact_labels ORDER BY label_id;",
         "l1|ct1|1\nl2|ct1|1\n"},
        {"SELECT id, name, type, contact_id FROM rooms;", "room1|Lobby|group|\n"},
        {"SELECT id, content, tenant_id, sequence FROM messages ORDER BY id;", "msg1|first||\nmsg2|second||\n"},
        // The page index needs the sequence column the migrations add first.
        {"SELECT tbl_name FROM sqlite_master WHERE name = 'idx_messages_room_sequence';", "messages\n"},
        {"SELECT id, name FROM customers; SELECT id, name FROM contacts;", "cu1|Amy\nct1|Amy\n"},
        {"SELECT name FROM sqlite_master WHERE name IN ('memos', 'team_conversations', 'team_messages', "
         "'auth_accounts_v2', 'idx_memos_status', 'idx_team_conversations_updated', 'idx_auth_sessions_user');",
         ""},
        {"PRAGMA integrity_check;", "ok\n"},
    };
    for (const auto& check : checks) EXPECT_EQ(cli("legacy", check.sql), check.rows) << check.sql;
}

TEST_F(Migrations, FillNewColumnsOfTablesThatHoldRows) {
    build_fixture(file("later"), "partly_current.sql");
    open("later");
    EXPECT_EQ(cli("later", kShape), fresh_shape());
    struct Check {
        const char* sql;
        const char* rows;
    };
    // t2 has b-9 while t1 has its own id: a business_id that is already set must not be
    // overwritten.
    const Check checks[] = {
        {"SELECT id, business_id FROM tasks ORDER BY id;", "t1|t1\nt2|b-9\n"},
        // An expression default cannot be added to a table with rows: the rows get its value.
        {"SELECT id, name, is_mute, updated_at > 1600000000000 FROM auth_accounts;", "u1|Amy|0|1\n"},
        {"SELECT id, account_id, token, current_tenant_id, current_tenant_info FROM auth_sessions;", "s1|u1|token-1||\n"},
        {"SELECT id, name, contact_id FROM rooms;", "room1|Lobby|\n"},
        {"SELECT name FROM sqlite_master WHERE name IN ('idx_rooms_contact', 'idx_auth_sessions_account') ORDER BY 1;",
         "idx_auth_sessions_account\nidx_rooms_contact\n"},
    };
    for (const auto& check : checks) EXPECT_EQ(cli("later", check.sql), check.rows) << check.sql;
}

TEST_F(Migrations, ASecondOpenWritesNothing) {
    build_fixture(file("legacy"), "legacy_early.sql");
    open("legacy");
    open("other");
    // In both rounds the other account is active when the bytes are taken: "other" at first, then
    // "legacy", on which round one ends. The opens that follow name the active account and then
    // switch back, so the file under test is really opened again.
    for (const char* account : {"legacy", "other"}) {
        const std::string before = file_bytes(file(account));
        open(account == std::string("legacy") ? "other" : "legacy");
        open(account);
        EXPECT_EQ(file_bytes(file(account)), before) << account;
    }
}

TEST_F(Migrations, RecoverAnOrphanedAccountsCopy) {
    build_fixture(file("orphan"), "orphan_accounts_copy.sql");
    open("orphan");
    EXPECT_EQ(cli("orphan", "SELECT id, name, updated_at FROM auth_accounts ORDER BY id;"), "u1|Amy|5\nu2|Bob|6\n");
    EXPECT_EQ(cli("orphan", "SELECT count(*) FROM sqlite_master WHERE name = 'auth_accounts_v2';"), "0\n");
    EXPECT_EQ(cli("orphan", kShape), fresh_shape());
}

TEST_F(Migrations, IndexRenamedTablesOnceTheyHaveTheIndexedColumns) {
    build_fixture(file("earliest"), "conversations_without_times.sql");
    open("earliest");
    // The shape lists indexes too, so this also fails when an index was skipped because its column
    // did not exist yet.
    EXPECT_EQ(cli("earliest", kShape), fresh_shape());
    EXPECT_EQ(cli("earliest", "SELECT id, customer FROM tenant_conversations; SELECT id, content FROM tenant_messages;"),
              "c1|Amy\nm1|hello\n");
}

TEST_F(Migrations, KeepBothConversationTablesWhenBothExist) {
    build_fixture(file("both"), "both_conversation_tables.sql");
    open("both");
    // The old table cannot take a name already in use, so each keeps its row. The shape is not
    // compared here, as the extra table makes it differ from a new file.
    EXPECT_EQ(cli("both", "SELECT id FROM team_conversations; SELECT id FROM tenant_conversations;"), "old\nnew\n");
}

// Refuses one statement of the accounts rebuild, as a crash or a full disk would stop it there.
struct Refusal {
    const char* name;
    int action;
    const char* table;  // the authorizer's first argument, or its second for ALTER TABLE
};

// SQLite calls this while it compiles a statement, so a denied one never runs. For ALTER TABLE the
// first argument is the database name, such as main, and the second the table; the other actions
// used here pass the table first.
int refuse(void* data, int action, const char* first, const char* second, const char*, const char*) {
    const auto* refusal = static_cast<const Refusal*>(data);
    const char* table = action == SQLITE_ALTER_TABLE ? second : first;
    // Some actions pass null here, and a string_view must not be built from null.
    if (action == refusal->action && table && std::string_view(table) == refusal->table) return SQLITE_DENY;
    return SQLITE_OK;
}

TEST_F(Migrations, AFailureInsideTheAccountsRebuildLeavesAConsistentFile) {
    const Refusal refusals[] = {
        {"create the copy", SQLITE_CREATE_TABLE, "auth_accounts_v2"},
        {"fill the copy", SQLITE_INSERT, "auth_accounts_v2"},
        {"drop the old table", SQLITE_DROP_TABLE, "auth_accounts"},
        {"rename the copy", SQLITE_ALTER_TABLE, "auth_accounts_v2"},
    };
    for (const auto& refusal : refusals) {
        // The pointer difference is the array index, giving refused0 to refused3, so each round
        // starts from its own new file. It needs the loop variable to be a reference.
        const std::string account = std::string("refused") + std::to_string(&refusal - refusals);
        build_fixture(file(account), "legacy_early.sql");
        sqlite3* db = nullptr;
        // Opened directly instead of through db_init, because the authorizer must be in place
        // before the migrations start.
        ASSERT_EQ(sqlite3_open(file(account).c_str(), &db), SQLITE_OK);
        sqlite3_set_authorizer(db, refuse, const_cast<Refusal*>(&refusal));
        auto migrated = apply_migrations(db);
        // Closing ends the connection's locks and any transaction left open before the shell looks
        // at the file.
        sqlite3_close(db);
        ASSERT_FALSE(migrated.ok()) << refusal.name;
        // This is SQLite's own message for a denied statement, so another kind of failure does not
        // pass for the planned one.
        EXPECT_EQ(migrated.error(), "not authorized") << refusal.name;

        EXPECT_EQ(cli(account, "PRAGMA integrity_check;"), "ok\n") << refusal.name;
        // synced_at is still readable, so the old table survived with its rows; the next check
        // shows that no copy was left beside it.
        EXPECT_EQ(cli(account, "SELECT id, name, synced_at FROM auth_accounts ORDER BY id;"),
                  "u1|Amy|1700000000000\nu2||\n")
            << refusal.name;
        EXPECT_EQ(cli(account, "SELECT count(*) FROM sqlite_master WHERE name = 'auth_accounts_v2';"), "0\n")
            << refusal.name;

        // Without the authorizer the same file must finish the rebuild: the rows stay and
        // synced_at goes.
        open(account);
        EXPECT_EQ(cli(account, "SELECT id, name FROM auth_accounts ORDER BY id;"), "u1|Amy\nu2|\n") << refusal.name;
        EXPECT_EQ(cli(account, "SELECT count(*) FROM pragma_table_info('auth_accounts') WHERE name = 'synced_at';"), "0\n")
            << refusal.name;
    }
}

}  // namespace
}  // namespace kova::db
