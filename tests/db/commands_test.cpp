// The five database commands through the command table, as the page calls them.
#include "db_support.hpp"
#include "lib/dispatcher.hpp"

#include <gtest/gtest.h>

namespace kova::db {
namespace {

using testing::sqlite_cli;

Result<Json> call(std::string_view command, const char* args) {
    return lib::run_command(command, Json::parse(args), lib::Caller{"main"});
}

std::string error_of(const Result<Json>& result) { return result.ok() ? "<ok: " + result->dump() + ">" : result.error(); }

// Runs first in its own process (CTest starts one per test): nothing has been opened yet.
TEST(DatabaseCommands, FailBeforeTheFirstOpen) {
    for (const char* command : {"db_query", "db_query_one", "db_execute"})
        EXPECT_EQ(error_of(call(command, R"j({"sql":"SELECT 1","params":[]})j")), "Database not initialized") << command;
    EXPECT_EQ(error_of(call("db_execute_batch", R"j({"statements":[]})j")), "Database not initialized");
}

class Commands : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(call("db_init", R"j({"accountId":null})j").ok());
        ASSERT_TRUE(call("db_execute", R"j({"sql":"CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)","params":[]})j").ok());
    }
    std::string cli(std::string_view sql) { return sqlite_cli(home_.data_dir() / "kova.db", sql); }
    testing::TempDataHome home_;
};

TEST_F(Commands, AnswerTheirValues) {
    struct Case {
        const char* command;
        const char* args;
        const char* answer;
    };
    const Case cases[] = {
        {"db_execute", R"j({"sql":"INSERT INTO t (v) VALUES (?), (?), (?)","params":["a","b","c"]})j", "3"},
        {"db_execute", R"j({"sql":"UPDATE t SET v = 'x' WHERE id > 1","params":[]})j", "2"},
        {"db_query", R"j({"sql":"SELECT v, id FROM t ORDER BY id","params":[]})j",
         R"j([{"id":1,"v":"a"},{"id":2,"v":"x"},{"id":3,"v":"x"}])j"},
        {"db_query_one", R"j({"sql":"SELECT id FROM t ORDER BY id DESC","params":[]})j", R"j({"id":3})j"},
        {"db_query_one", R"j({"sql":"SELECT id FROM t WHERE id = ?","params":[99]})j", "null"},
        {"db_query", R"j({"sql":"SELECT id FROM t WHERE id = 99","params":[]})j", "[]"},
        {"db_execute", R"j({"sql":"INSERT INTO t (v) VALUES ('first'); INSERT INTO t (v) VALUES ('second')","params":[]})j", "1"},
        {"db_execute_batch", R"j({"statements":[]})j", "null"},
        {"db_execute_batch",
         R"j({"statements":[{"sql":"INSERT INTO t (v) VALUES (?)","params":["o"],"extra":1},["DELETE FROM t WHERE v = ?",["a"]]]})j",
         "null"},
        // Each text once, statements naming it by index; a text of their own still allowed.
        {"db_execute_batch",
         R"j({"sqlTexts":["INSERT INTO t (v) VALUES (?)"],"statements":[[0,["i"]],{"sql":0,"params":["j"]},["DELETE FROM t WHERE v = ?",["i"]]]})j",
         "null"},
        {"db_init", R"j({"accountId":"  "})j", "null"},
        {"db_init", R"j({})j", "null"},
    };
    for (const auto& c : cases) {
        auto result = call(c.command, c.args);
        ASSERT_TRUE(result.ok()) << c.command << " " << c.args << ": " << result.error();
        EXPECT_EQ(result->dump(), c.answer) << c.command << " " << c.args;
    }
    EXPECT_EQ(cli("SELECT id, v FROM t ORDER BY id;"), "2|x\n3|x\n4|first\n5|o\n7|j\n");
}

TEST_F(Commands, FailWithTheirPrefixes) {
    struct Case {
        const char* command;
        const char* args;
        const char* prefix;
    };
    const Case cases[] = {
        {"db_query", R"j({"sql":"SELECT * FROM missing","params":[]})j", "Prepare failed: no such table: missing"},
        {"db_query_one", R"j({"sql":"SELEC 1","params":[]})j", "Prepare failed: "},
        {"db_query", R"j({"sql":"SELECT ?","params":[1,2]})j", "Query failed: "},
        {"db_query", R"j({"sql":"SELECT abs(-9223372036854775808)","params":[]})j", "Row error: integer overflow"},
        {"db_query_one", R"j({"sql":"SELECT 1 UNION ALL SELECT abs(-9223372036854775808)","params":[]})j",
         "Row error: integer overflow"},
        {"db_execute", R"j({"sql":"SELECT 1","params":[]})j", "Execute failed: "},
        {"db_execute", R"j({"sql":"INSERT INTO missing VALUES (1)","params":[]})j", "Execute failed: no such table: missing"},
        {"db_execute", R"j({"sql":"INSERT INTO t (id) VALUES (1), (1)","params":[]})j", "Execute failed: UNIQUE constraint failed"},
        {"db_execute_batch", R"j({"statements":[{"sql":"SELECT 1","params":[]}]})j", "Batch execute failed: "},
        {"db_execute_batch", R"j({"statements":[{"sql":"INSERT INTO t (v) VALUES (1)"}]})j",
         "invalid args `statements` for command `db_execute_batch`: missing field `params`"},
        {"db_execute_batch", R"j({"statements":[["INSERT INTO t (v) VALUES (1)"]]})j",
         "invalid args `statements` for command `db_execute_batch`: invalid length 1"},
        {"db_execute_batch", R"j({"statements":[{"sql":1,"params":[]}]})j",
         "invalid args `statements` for command `db_execute_batch`: invalid type: integer `1`, expected a string"},
        {"db_execute_batch", R"j({"statements":["INSERT"]})j", "invalid args `statements` for command `db_execute_batch`: "},
        {"db_execute_batch", R"j({"sqlTexts":["INSERT INTO t (v) VALUES (1)"],"statements":[[0,[]],[1,[]]]})j",
         "invalid args `statements` for command `db_execute_batch`: sql text index 1 is out of range (1 texts)"},
        {"db_execute_batch", R"j({"sqlTexts":["INSERT INTO t (v) VALUES (1)"],"statements":[[-1,[]]]})j",
         "invalid args `statements` for command `db_execute_batch`: invalid type: integer `-1`, expected a string"},
        {"db_execute_batch", R"j({"sqlTexts":["INSERT INTO t (v) VALUES (1)",5],"statements":[]})j",
         "invalid args `sqlTexts` for command `db_execute_batch`: invalid type: integer `5`, expected a string"},
        {"db_execute_batch", R"j({"sqlTexts":"INSERT INTO t (v) VALUES (1)","statements":[]})j",
         "invalid args `sqlTexts` for command `db_execute_batch`: "},
        {"db_init", R"j({"accountId":5})j", "invalid args `accountId` for command `db_init`: "},
    };
    for (const auto& c : cases) {
        auto result = call(c.command, c.args);
        EXPECT_EQ(error_of(result).rfind(c.prefix, 0), 0u) << c.command << " " << c.args << " -> " << error_of(result);
    }
    EXPECT_EQ(cli("SELECT count(*) FROM t;"), "0\n");
}

TEST_F(Commands, ABatchWhoseThirdStatementFailsLeavesNothingBehind) {
    ASSERT_TRUE(call("db_execute", R"j({"sql":"INSERT INTO t (id, v) VALUES (1, 'kept')","params":[]})j").ok());
    const std::string before = cli(".dump");
    auto result = call("db_execute_batch", R"j({"statements":[
        {"sql":"INSERT INTO t (id, v) VALUES (?, ?)","params":[2,"one"]},
        {"sql":"UPDATE t SET v = 'changed' WHERE id = 1","params":[]},
        {"sql":"INSERT INTO t (id, v) VALUES (?, ?)","params":[2,"duplicate"]},
        {"sql":"INSERT INTO t (id, v) VALUES (3, 'never')","params":[]}]})j");
    EXPECT_EQ(error_of(result).rfind("Batch execute failed: UNIQUE constraint failed", 0), 0u) << error_of(result);
    EXPECT_EQ(cli(".dump"), before);
    // The connection is usable again and not left inside a transaction.
    ASSERT_TRUE(call("db_execute", R"j({"sql":"INSERT INTO t (id, v) VALUES (2, 'after')","params":[]})j").ok());
    EXPECT_EQ(cli("SELECT id, v FROM t ORDER BY id;"), "1|kept\n2|after\n");
}

// A batch is one transaction: a statement that would end or split it is refused before anything of
// the batch is kept.
TEST_F(Commands, ABatchRefusesTransactionControl) {
    for (const char* control : {"COMMIT", "END", "ROLLBACK", "BEGIN", "SAVEPOINT s", "RELEASE s", "ROLLBACK TO s"}) {
        const Json args{{"statements",
                         {{{"sql", "INSERT INTO t (v) VALUES ('before')"}, {"params", Json::array()}},
                          {{"sql", control}, {"params", Json::array()}},
                          {{"sql", "INSERT INTO t (v) VALUES ('after')"}, {"params", Json::array()}}}}};
        auto result = lib::run_command("db_execute_batch", args, lib::Caller{"main"});
        EXPECT_EQ(error_of(result), "Batch execute failed: not authorized") << control;
        EXPECT_EQ(cli("SELECT count(*) FROM t;"), "0\n") << control;
    }
    ASSERT_TRUE(call("db_execute", R"j({"sql":"INSERT INTO t (v) VALUES ('usable')","params":[]})j").ok());
    EXPECT_EQ(cli("SELECT v FROM t;"), "usable\n");
}

TEST_F(Commands, AttachIsRefusedAndCreatesNoFile) {
    const auto target = home_.data_dir() / "elsewhere.db";
    const std::string sql = "ATTACH DATABASE '" + target.string() + "' AS other";
    for (const char* command : {"db_execute", "db_query"}) {
        auto result = lib::run_command(command, Json{{"sql", sql}, {"params", Json::array()}}, lib::Caller{"main"});
        EXPECT_EQ(error_of(result), std::string(command) == "db_execute" ? "Execute failed: not authorized"
                                                                          : "Prepare failed: not authorized");
    }
    auto batch = lib::run_command("db_execute_batch", Json{{"statements", {{{"sql", sql}, {"params", Json::array()}}}}},
                                  lib::Caller{"main"});
    EXPECT_EQ(error_of(batch), "Batch execute failed: not authorized");
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(Commands, RunWithForeignKeysOff) {
    ASSERT_TRUE(call("db_execute_batch", R"j({"statements":[
        ["INSERT INTO tenant_conversations (id, customer) VALUES ('c1', 'Amy')",[]],
        ["INSERT INTO tenant_messages (id, conversation_id, type) VALUES ('m1', 'c1', 'text')",[]],
        ["INSERT INTO tenant_messages (id, conversation_id, type) VALUES ('m2', 'nowhere', 'text')",[]]]})j").ok());
    ASSERT_TRUE(call("db_execute", R"j({"sql":"DELETE FROM tenant_conversations WHERE id = 'c1'","params":[]})j").ok());
    EXPECT_EQ(cli("SELECT id FROM tenant_messages ORDER BY id;"), "m1\nm2\n");
}

}  // namespace
}  // namespace kova::db
