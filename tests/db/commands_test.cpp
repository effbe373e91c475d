// The database commands through the command table, as the page calls them.
#include "db/commands/batch_parts.hpp"
#include "db/connection/pool.hpp"
#include "db/connection/statement_cache.hpp"
#include "db_support.hpp"
#include "framework/executors.hpp"
#include "lib/dispatcher.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kova::db {
namespace {

using testing::sqlite_cli;

// Runs the command as the window "main" and hands back its result directly; the test about arrival
// order uses lib::dispatch instead.
Result<Json> call(std::string_view command, const char* args) {
    return lib::run_command(command, Json::parse(args), lib::Caller{"main"});
}

// Folds both outcomes into one string, so a single comparison can check an error or a success. A
// success reads like "<ok: null>", which cannot be mistaken for one of the expected messages.
std::string error_of(const Result<Json>& result) { return result.ok() ? "<ok: " + result->dump() + ">" : result.error(); }

// Runs first in its own process (CTest starts one per test): nothing has been opened yet.
TEST(DatabaseCommands, FailBeforeTheFirstOpen) {
    for (const char* command : {"db_query", "db_query_one", "db_execute"})
        EXPECT_EQ(error_of(call(command, R"j({"sql":"SELECT 1","params":[]})j")), "Database not initialized") << command;
    // A batch with nothing to run still needs an open database; the same empty batch succeeds once
    // db_init has run.
    EXPECT_EQ(error_of(call("db_execute_batch", R"j({"statements":[]})j")), "Database not initialized");
}

// Gives each test a database of its own in a temporary data folder, opened through db_init as the
// page would, with one small table `t`. Ids are handed out from 1 in insertion order, which the
// expected answers rely on.
class Commands : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed assertion here keeps the test body from running against a database that was not
        // set up.
        ASSERT_TRUE(call("db_init", R"j({"accountId":null})j").ok());
        ASSERT_TRUE(call("db_execute", R"j({"sql":"CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)","params":[]})j").ok());
    }
    // Looks at the file through the SQLite shell, on a connection apart from the program's. It
    // therefore sees only committed rows, which is what lets the tests tell written from merely
    // pending.
    std::string cli(std::string_view sql) { return sqlite_cli(home_.data_dir() / "kova.db", sql); }
    testing::TempDataHome home_;
};

TEST_F(Commands, AnswerTheirValues) {
    struct Case {
        const char* command;
        const char* args;
        const char* answer;
    };
    // The cases run in order on one table and build on each other. The first leaves ids 1 to 3 as
    // a, b, c, and the second turns 2 and 3 into x. Of the two inserts in one text only the first
    // runs, hence the answer 1 and a single new row with id 4. The batches then add o as 5, i as 6
    // and j as 7 and delete a and i, so five rows are left for the count in db_query_all.
    const Case cases[] = {
        {"db_execute", R"j({"sql":"INSERT INTO t (v) VALUES (?), (?), (?)","params":["a","b","c"]})j", "3"},
        {"db_execute", R"j({"sql":"UPDATE t SET v = 'x' WHERE id > 1","params":[]})j", "2"},
        {"db_query", R"j({"sql":"SELECT v, id FROM t ORDER BY id","params":[]})j",
         R"j([{"id":1,"v":"a"},{"id":2,"v":"x"},{"id":3,"v":"x"}])j"},
        {"db_query_one", R"j({"sql":"SELECT id FROM t ORDER BY id DESC","params":[]})j", R"j({"id":3})j"},
        {"db_query_one", R"j({"sql":"SELECT id FROM t WHERE id = ?","params":[99]})j", "null"},
        {"db_query", R"j({"sql":"SELECT id FROM t WHERE id = 99","params":[]})j", "[]"},
        // The same rows with the names once: byte order, the rightmost of a repeated name.
        {"db_query", R"j({"sql":"SELECT v, id, 'z' AS v FROM t ORDER BY id","params":[],"shape":"columns"})j",
         R"j({"columns":["id","v"],"rows":[[1,"z"],[2,"z"],[3,"z"]]})j"},
        {"db_query", R"j({"sql":"SELECT id FROM t WHERE id = 99","params":[],"shape":"columns"})j", R"j({"columns":["id"],"rows":[]})j"},
        {"db_query", R"j({"sql":"SELECT id FROM t WHERE id = 1","params":[],"shape":"objects"})j", R"j([{"id":1}])j"},
        {"db_execute", R"j({"sql":"INSERT INTO t (v) VALUES ('first'); INSERT INTO t (v) VALUES ('second')","params":[]})j", "1"},
        {"db_execute_batch", R"j({"statements":[]})j", "null"},
        {"db_execute_batch",
         R"j({"statements":[{"sql":"INSERT INTO t (v) VALUES (?)","params":["o"],"extra":1},["DELETE FROM t WHERE v = ?",["a"]]]})j",
         "null"},
        // Each text once, statements naming it by index; a text of their own still allowed.
        {"db_execute_batch",
         R"j({"sqlTexts":["INSERT INTO t (v) VALUES (?)"],"statements":[[0,["i"]],{"sql":0,"params":["j"]},["DELETE FROM t WHERE v = ?",["i"]]]})j",
         "null"},
        // Several reads in one call: each answer in the columns shape, in the order asked.
        {"db_query_all",
         R"j({"statements":[{"sql":"SELECT id FROM t WHERE v = ?","params":["x"]},["SELECT count(*) AS n FROM t",[]],["SELECT id FROM t WHERE id = 99",[]]]})j",
         R"j([{"columns":["id"],"rows":[[2],[3]]},{"columns":["n"],"rows":[[5]]},{"columns":["id"],"rows":[]}])j"},
        {"db_query_all", R"j({"statements":[]})j", "[]"},
        {"db_init", R"j({"accountId":"  "})j", "null"},
        {"db_init", R"j({})j", "null"},
    };
    for (const auto& c : cases) {
        auto result = call(c.command, c.args);
        ASSERT_TRUE(result.ok()) << c.command << " " << c.args << ": " << result.error();
        // The whole text is compared, so the order of names matters too: "SELECT v, id" answers
        // with id before v.
        EXPECT_EQ(result->dump(), c.answer) << c.command << " " << c.args;
    }
    // Ids 1 and 6 are missing because the two batches deleted a and i; 'second' never appears
    // because its statement was not run.
    EXPECT_EQ(cli("SELECT id, v FROM t ORDER BY id;"), "2|x\n3|x\n4|first\n5|o\n7|j\n");
}

// Reads keep their statements prepared on the connection: each read still gets its own values, a changed
// table its new columns, and no read is left holding the file after it answered.
TEST_F(Commands, KeptReadStatementsAnswerLikeFreshOnes) {
    ASSERT_TRUE(call("db_execute", R"j({"sql":"INSERT INTO t (v) VALUES ('a'), ('b')","params":[]})j").ok());
    struct Case {
        const char* args;
        const char* answer;
    };
    // The same text is read with 1, then 2, then null. A value left over from the read before
    // would show in the null case, which must find no row because nothing equals NULL in SQL. The
    // last case takes the lowest integer whose absolute value still fits in 64 bits.
    const Case cases[] = {
        {R"j({"sql":"SELECT * FROM t WHERE id = ?","params":[1],"shape":"columns"})j", R"j({"columns":["id","v"],"rows":[[1,"a"]]})j"},
        {R"j({"sql":"SELECT * FROM t WHERE id = ?","params":[2],"shape":"columns"})j", R"j({"columns":["id","v"],"rows":[[2,"b"]]})j"},
        {R"j({"sql":"SELECT * FROM t WHERE id = ?","params":[null],"shape":"columns"})j", R"j({"columns":["id","v"],"rows":[]})j"},
        {R"j({"sql":"SELECT abs(?) AS n","params":[-9223372036854775807]})j", R"j([{"n":9223372036854775807}])j"},
    };
    // The first round prepares the statements and the second meets them again, now also after the
    // failing read that ends each round.
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases) {
            auto result = call("db_query", c.args);
            ASSERT_TRUE(result.ok()) << c.args << ": " << result.error();
            // Exact equality in both rounds shows that reuse changes neither the values nor the
            // column names.
            EXPECT_EQ(result->dump(), c.answer) << c.args;
        }
        // A failed step of a kept statement leaves it ready for the next read.
        EXPECT_EQ(error_of(call("db_query", R"j({"sql":"SELECT abs(?) AS n","params":[-9223372036854775808]})j")).rfind("Row error: integer overflow", 0), 0u);
    }
    // Nor is a kept statement prepared again for each read: checking a connection out expires nothing.
    {
        // The block gives up the statement and then the connection before the checkpoint below,
        // which needs a database nobody is reading.
        auto connection = get_connection();
        ASSERT_TRUE(connection);
        // Taken by its exact SQL text, the same one the cases above used, so this is the statement
        // that served those reads.
        auto kept = statement_cache::take(connection->get(), "SELECT * FROM t WHERE id = ?");
        ASSERT_TRUE(kept);
        // SQLite counts here how often it had to prepare the statement again by itself, as it does
        // after a schema change. Zero after several reads means each one used the first
        // preparation; the last argument, 0, leaves the counter as it is.
        EXPECT_EQ(sqlite3_stmt_status(kept->get(), SQLITE_STMTSTATUS_REPREPARE, 0), 0);
    }
    // No kept statement holds a read: the log can be emptied into the file at once.
    EXPECT_EQ(cli("PRAGMA wal_checkpoint(TRUNCATE);").substr(0, 2), "0|");
    // Changes what the star in the kept text stands for. The next read uses that same text through
    // db_query_all and must answer three columns, with the default filled in for the old row, not
    // the two it had before.
    ASSERT_TRUE(call("db_execute", R"j({"sql":"ALTER TABLE t ADD COLUMN w TEXT DEFAULT 'new'","params":[]})j").ok());
    auto widened = call("db_query_all", R"j({"statements":[["SELECT * FROM t WHERE id = ?",[1]]]})j");
    ASSERT_TRUE(widened.ok()) << widened.error();
    EXPECT_EQ(widened->dump(), R"j([{"columns":["id","v","w"],"rows":[[1,"a","new"]]}])j");
}

TEST_F(Commands, FailWithTheirPrefixes) {
    struct Case {
        const char* command;
        const char* args;
        const char* prefix;
    };
    // The prefix tells where a call failed: at preparing the text, at starting the query (two
    // values for one placeholder), while stepping through rows, or already at reading the
    // arguments. The argument errors name both the argument and the command, and db_query_all puts
    // the position of the failing statement, counted from 0, in front.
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
        {"db_query_all", R"j({"statements":[["SELECT 1",[]],["SELECT * FROM missing",[]]]})j", "Statement 1: Prepare failed: no such table: missing"},
        {"db_query_all", R"j({"statements":[["SELECT 1"]]})j", "invalid args `statements` for command `db_query_all`: invalid length 1"},
        {"db_init", R"j({"accountId":5})j", "invalid args `accountId` for command `db_init`: "},
        {"db_query", R"j({"sql":"SELECT 1","params":[],"shape":"rows"})j",
         "invalid args `shape` for command `db_query`: unknown variant `rows`, expected `objects` or `columns`"},
    };
    for (const auto& c : cases) {
        auto result = call(c.command, c.args);
        // Searching backwards from position 0 can match only at the start, so this is a "begins
        // with" test. It leaves the rest of the message open, and a call that unexpectedly
        // succeeds fails it because its text begins with "<ok".
        EXPECT_EQ(error_of(result).rfind(c.prefix, 0), 0u) << c.command << " " << c.args << " -> " << error_of(result);
    }
    // Nothing was kept by the failures: not the first row of the insert that repeats id 1, nor the
    // batch whose first statement was readable but whose second named a missing text.
    EXPECT_EQ(cli("SELECT count(*) FROM t;"), "0\n");
}

TEST_F(Commands, ABatchWhoseThirdStatementFailsLeavesNothingBehind) {
    ASSERT_TRUE(call("db_execute", R"j({"sql":"INSERT INTO t (id, v) VALUES (1, 'kept')","params":[]})j").ok());
    // Taken after the first row is stored, as SQL text of the entire database, so that any trace
    // of the batch would show as a difference.
    const std::string before = cli(".dump");
    // The first two statements succeed, one adding a row and one changing an existing row. The
    // third repeats id 2 and fails, so the fourth is not reached. Undoing the batch has to reverse
    // both kinds of change.
    auto result = call("db_execute_batch", R"j({"statements":[
        {"sql":"INSERT INTO t (id, v) VALUES (?, ?)","params":[2,"one"]},
        {"sql":"UPDATE t SET v = 'changed' WHERE id = 1","params":[]},
        {"sql":"INSERT INTO t (id, v) VALUES (?, ?)","params":[2,"duplicate"]},
        {"sql":"INSERT INTO t (id, v) VALUES (3, 'never')","params":[]}]})j");
    EXPECT_EQ(error_of(result).rfind("Batch execute failed: UNIQUE constraint failed", 0), 0u) << error_of(result);
    EXPECT_EQ(cli(".dump"), before);
    // The connection is usable again and not left inside a transaction.
    ASSERT_TRUE(call("db_execute", R"j({"sql":"INSERT INTO t (id, v) VALUES (2, 'after')","params":[]})j").ok());
    // Id 2 can be used again, which shows the batch's own row with that id is gone.
    EXPECT_EQ(cli("SELECT id, v FROM t ORDER BY id;"), "1|kept\n2|after\n");
}

// A batch sent in parts is written part by part inside one transaction that its last part
// commits: nothing of it is stored before, and whatever goes wrong leaves nothing of it behind.
TEST_F(Commands, ABatchInPartsIsCommittedByItsLastPartOrNotAtAll) {
    // The placeholders are, in order, the value, the batch id, the part's index and the number of
    // parts. Indexes count from 0, so a batch of three ends with index 2.
    const char* insert = R"j({"sqlTexts":["INSERT INTO t (v) VALUES (?)"],"statements":[[0,["%s"]]],"part":{"id":"%s","index":%d,"count":%d}})j";
    // Value and id go into the JSON as they are, so they must hold no quotes, and the finished
    // text has to fit the 256 characters of the buffer: snprintf would cut a longer one and leave
    // broken JSON.
    auto part = [&](const char* value, const char* id, int index, int count) {
        char args[256];
        std::snprintf(args, sizeof args, insert, value, id, index, count);
        return call("db_execute_batch", args);
    };
    ASSERT_EQ(error_of(part("a", "b1", 0, 3)), "<ok: null>");
    ASSERT_EQ(error_of(part("b", "b1", 1, 3)), "<ok: null>");
    // Two parts have already answered successfully, yet the shell finds no row: a part's success
    // means it was run, not that it was stored.
    EXPECT_EQ(cli("SELECT count(*) FROM t;"), "0\n");
    ASSERT_EQ(error_of(part("c", "b1", 2, 3)), "<ok: null>");
    EXPECT_EQ(cli("SELECT v FROM t ORDER BY id;"), "a\nb\nc\n");

    // An unreadable part rolls its batch back, so its last part finds it gone.
    ASSERT_EQ(error_of(part("x", "b2", 0, 3)), "<ok: null>");
    // This part brings no sqlTexts, so index 1 names nothing and the part fails while its
    // arguments are read, before any of its SQL runs.
    auto bad = call("db_execute_batch", R"j({"statements":[[1,[]]],"part":{"id":"b2","index":1,"count":3}})j");
    EXPECT_EQ(error_of(bad).rfind("invalid args `statements` for command `db_execute_batch`", 0), 0u) << error_of(bad);
    // The batch is still remembered as lacking part 1, so the last part is refused by name instead
    // of being stored without it.
    EXPECT_EQ(error_of(part("y", "b2", 2, 3)), "batch b2 is missing part 1; nothing was written");

    // A statement failing in a middle part: that part fails, the last one is refused.
    ASSERT_EQ(error_of(part("g", "b3", 0, 3)), "<ok: null>");
    // Here the arguments are readable and it is SQLite that refuses the statement, which gives the
    // other error prefix but the same end for the batch.
    auto failing = call("db_execute_batch", R"j({"statements":[{"sql":"INSERT INTO missing VALUES (1)","params":[]}],"part":{"id":"b3","index":1,"count":3}})j");
    EXPECT_EQ(error_of(failing).rfind("Batch execute failed", 0), 0u) << error_of(failing);
    EXPECT_EQ(error_of(part("h", "b3", 2, 3)), "batch b3 is missing part 1; nothing was written");

    // A part out of order, or with another count, ends its batch unwritten.
    ASSERT_EQ(error_of(part("o", "b4", 0, 3)), "<ok: null>");
    // Part 2 arrives where part 1 was due. Waiting for the late part is not an option: the gap
    // ends the batch at once.
    EXPECT_EQ(error_of(part("q", "b4", 2, 3)), "batch b4 is missing part 1; nothing was written");
    // The refusal just before also forgot the batch, so part 1 is now treated as belonging to one
    // that never began and part 0 is reported missing. Sending the skipped part late cannot revive
    // it.
    EXPECT_EQ(error_of(part("p", "b4", 1, 3)), "batch b4 is missing part 0; nothing was written");
    ASSERT_EQ(error_of(part("o", "b6", 0, 3)), "<ok: null>");
    // Index 1 of 2 would be a valid last part by itself; it is refused because part 0 announced
    // three.
    EXPECT_EQ(error_of(part("q", "b6", 1, 2)), "batch b6 was sent with two different part counts");

    // Unfinished batches do not outlive the database they were meant for.
    ASSERT_EQ(error_of(part("h", "b5", 0, 2)), "<ok: null>");
    // Opening the database again, even for the same account, drops the open batch. The second part
    // then finds no beginning, so neither h nor i is stored.
    ASSERT_TRUE(call("db_init", R"j({"accountId":null})j").ok());
    EXPECT_EQ(error_of(part("i", "b5", 1, 2)), "batch b5 is missing part 0; nothing was written");
    EXPECT_EQ(cli("SELECT v FROM t ORDER BY id;"), "a\nb\nc\n");
    // And the database takes writes again.
    ASSERT_TRUE(call("db_execute", R"j({"sql":"INSERT INTO t (v) VALUES ('after')","params":[]})j").ok());
    // A transaction left open by one of the five abandoned batches would keep this row from
    // reaching the shell.
    EXPECT_EQ(cli("SELECT v FROM t ORDER BY id;"), "a\nb\nc\nafter\n");

    // In turn: an empty id, an index equal to the count (for two parts only 0 and 1 are valid), a
    // count of zero, a negative index, and a part that is not an object. Each is rejected as an
    // argument error although its statement list is empty.
    const char* refused[] = {
        R"j({"statements":[],"part":{"id":"","index":0,"count":1}})j",
        R"j({"statements":[],"part":{"id":"p","index":2,"count":2}})j",
        R"j({"statements":[],"part":{"id":"p","index":0,"count":0}})j",
        R"j({"statements":[],"part":{"id":"p","index":-1,"count":2}})j",
        R"j({"statements":[],"part":"p"})j",
    };
    for (const char* args : refused)
        EXPECT_EQ(error_of(call("db_execute_batch", args)).rfind("invalid args `part` for command `db_execute_batch`: ", 0), 0u) << args;
    EXPECT_EQ(cli("SELECT v FROM t ORDER BY id;"), "a\nb\nc\nafter\n");
}

// Through the writing lane as the page's calls arrive: while a batch in parts is open, every other
// write waits for it and then runs in arrival order. None joins the batch's transaction, so a batch
// that fails takes none of them with it, and a batch whose page went away stops holding them.
TEST_F(Commands, WritesArrivingBetweenPartsRunAfterTheBatch) {
    // The answers arrive in callbacks that may run on other threads, so the list of labels is
    // filled under this mutex. Both are captured by reference and must outlive each callback.
    std::mutex mutex;
    std::vector<std::string> answered;
    // Queues a command and returns at once with a future for its answer. That lets the test send
    // several calls before the first has finished, which is how they can come to wait for each
    // other.
    auto send = [&](const std::string& label, const char* command, const std::string& args) {
        // Shared between this function, which hands out the future and returns, and the callback,
        // which fulfils it later.
        auto promise = std::make_shared<std::promise<std::string>>();
        EXPECT_TRUE(lib::dispatch(command, args, lib::Caller{"main"}, [&, label, promise](Result<Json> result) {
            {
                std::lock_guard lock(mutex);
                // The label is recorded before the promise is fulfilled. Whoever has waited for
                // the futures can therefore read the list without the lock and find their labels
                // in it.
                answered.push_back(label);
            }
            promise->set_value(error_of(result));
        }));
        return promise->get_future();
    };
    auto part = [&](const char* value, const char* id, int index, int count) {
        return send(std::string(id) + " part " + std::to_string(index), "db_execute_batch",
                    R"j({"statements":[["INSERT INTO t (v) VALUES (?)",[")j" + std::string(value) + R"j("]]],"part":{"id":")j" + id +
                        R"j(","index":)j" + std::to_string(index) + R"j(,"count":)j" + std::to_string(count) + "}}");
    };
    auto write = [&](const std::string& label, const std::string& sql) {
        return send(label, "db_execute", R"j({"sql":")j" + sql + R"j(","params":[]})j");
    };

    // The order of sending matters: the update and the other batch arrive between the two parts of
    // b1 and have to be held back until the second part is through.
    auto first = part("a", "b1", 0, 2);
    auto update = write("update", "UPDATE t SET v = 'updated' WHERE v = 'b'");
    auto other = send("other batch", "db_execute_batch", R"j({"statements":[["INSERT INTO t (v) VALUES ('other')",[]]]})j");
    auto last = part("b", "b1", 1, 2);
    // The row with 'b' is inserted only by the last part, so one changed row proves the update ran
    // after it. Run in its place of arrival it would have answered 0.
    EXPECT_EQ(update.get(), "<ok: 1>");
    for (auto* answer : {&first, &other, &last}) EXPECT_EQ(answer->get(), "<ok: null>");
    // Sent as part 0, update, other batch, part 1, but answered with part 1 in second place. The
    // two held writes keep their own order.
    EXPECT_EQ(answered, (std::vector<std::string>{"b1 part 0", "b1 part 1", "update", "other batch"}));
    EXPECT_EQ(cli("SELECT v FROM t ORDER BY id;"), "a\nupdated\nother\n");

    // The same arrangement with a batch that fails in its last part. The write sent in between
    // must survive the rollback, which it could not if it had run inside the batch's transaction.
    auto doomed = part("c", "b2", 0, 2);
    auto kept = write("kept", "INSERT INTO t (v) VALUES ('kept')");
    auto failing = send("b2 part 1", "db_execute_batch", R"j({"statements":[["INSERT INTO missing VALUES (1)",[]]],"part":{"id":"b2","index":1,"count":2}})j");
    EXPECT_EQ(doomed.get(), "<ok: null>");
    EXPECT_EQ(failing.get().rfind("Batch execute failed", 0), 0u);
    EXPECT_EQ(kept.get(), "<ok: 1>");
    // The value c was inserted by a part that answered successfully and is still gone, while kept
    // is stored.
    EXPECT_EQ(cli("SELECT v FROM t ORDER BY id;"), "a\nupdated\nother\nkept\n");

    // A batch left half-way: once it has been idle past the limit, it is rolled back and the
    // writes behind it run (here the next write to arrive lets them go).
    EXPECT_EQ(part("d", "b3", 0, 2).get(), "<ok: null>");
    auto behind = write("behind", "INSERT INTO t (v) VALUES ('behind')");
    // A limit of zero lets the batch count as idle right away, so the test need not sit out a real
    // waiting time.
    EXPECT_TRUE(db::batch_parts::expire_idle(std::chrono::milliseconds(0)));
    // This write is not part of any batch; its arrival is what lets the waiting one go, and both
    // must then be answered.
    EXPECT_EQ(write("next", "INSERT INTO t (v) VALUES ('next')").get(), "<ok: 1>");
    EXPECT_EQ(behind.get(), "<ok: 1>");
    // The page coming back with the rest of b3 finds no batch to continue, and d stays unwritten
    // along with e.
    EXPECT_EQ(part("e", "b3", 1, 2).get(), "batch b3 is missing part 0; nothing was written");
    // The two late writes are checked by number and left out of the ordered list, so the test does
    // not depend on which of them ran first.
    EXPECT_EQ(cli("SELECT v FROM t WHERE v NOT IN ('behind', 'next') ORDER BY id;"), "a\nupdated\nother\nkept\n");
    EXPECT_EQ(cli("SELECT count(*) FROM t WHERE v IN ('behind', 'next');"), "2\n");
    // Stops the executors while the mutex and the list the callbacks refer to still exist.
    framework::shutdown_executors();
}

// A batch is one transaction: a statement that would end or split it is refused before anything of
// the batch is kept.
TEST_F(Commands, ABatchRefusesTransactionControl) {
    // Besides the plain commands the list covers savepoints, which would divide the transaction
    // without ending it.
    for (const char* control : {"COMMIT", "END", "ROLLBACK", "BEGIN", "SAVEPOINT s", "RELEASE s", "ROLLBACK TO s"}) {
        // The control statement stands between two ordinary inserts. Had a COMMIT or END been
        // carried out there, the first row would have been stored for good whatever happened
        // afterwards.
        const Json args{{"statements",
                         {{{"sql", "INSERT INTO t (v) VALUES ('before')"}, {"params", Json::array()}},
                          {{"sql", control}, {"params", Json::array()}},
                          {{"sql", "INSERT INTO t (v) VALUES ('after')"}, {"params", Json::array()}}}}};
        auto result = lib::run_command("db_execute_batch", args, lib::Caller{"main"});
        EXPECT_EQ(error_of(result), "Batch execute failed: not authorized") << control;
        // The insert before the refused statement is undone as well. The count is checked after
        // each round, so a leftover would be pinned to the statement that caused it.
        EXPECT_EQ(cli("SELECT count(*) FROM t;"), "0\n") << control;
    }
    ASSERT_TRUE(call("db_execute", R"j({"sql":"INSERT INTO t (v) VALUES ('usable')","params":[]})j").ok());
    EXPECT_EQ(cli("SELECT v FROM t;"), "usable\n");
}

TEST_F(Commands, AttachIsRefusedAndCreatesNoFile) {
    // SQLite creates a missing file when it attaches and writes to it, so the path is chosen not
    // to exist and is looked for again at the end.
    const auto target = home_.data_dir() / "elsewhere.db";
    const std::string sql = "ATTACH DATABASE '" + target.string() + "' AS other";
    for (const char* command : {"db_execute", "db_query"}) {
        auto result = lib::run_command(command, Json{{"sql", sql}, {"params", Json::array()}}, lib::Caller{"main"});
        // The refusal is the same for both commands; only the stage differs, since db_execute
        // reports a failed preparation under its own prefix.
        EXPECT_EQ(error_of(result), std::string(command) == "db_execute" ? "Execute failed: not authorized"
                                                                          : "Prepare failed: not authorized");
    }
    // The batch takes its own path to SQLite and is therefore tried separately.
    auto batch = lib::run_command("db_execute_batch", Json{{"statements", {{{"sql", sql}, {"params", Json::array()}}}}},
                                  lib::Caller{"main"});
    EXPECT_EQ(error_of(batch), "Batch execute failed: not authorized");
    EXPECT_FALSE(std::filesystem::exists(target));
}

// The tenant tables are not created by this fixture; db_init already provides them. Message m2
// names a conversation, 'nowhere', that does not exist, and the batch has to accept it all the
// same.
TEST_F(Commands, RunWithForeignKeysOff) {
    ASSERT_TRUE(call("db_execute_batch", R"j({"statements":[
        ["INSERT INTO tenant_conversations (id, customer) VALUES ('c1', 'Amy')",[]],
        ["INSERT INTO tenant_messages (id, conversation_id, type) VALUES ('m1', 'c1', 'text')",[]],
        ["INSERT INTO tenant_messages (id, conversation_id, type) VALUES ('m2', 'nowhere', 'text')",[]]]})j").ok());
    ASSERT_TRUE(call("db_execute", R"j({"sql":"DELETE FROM tenant_conversations WHERE id = 'c1'","params":[]})j").ok());
    // Deleting c1 neither fails because m1 still refers to it nor takes m1 along. Code that
    // removes a conversation must delete its messages itself.
    EXPECT_EQ(cli("SELECT id FROM tenant_messages ORDER BY id;"), "m1\nm2\n");
}

}  // namespace
}  // namespace kova::db
