// The active database: file choice, switching, failed opens and the connection pool.
#include "db/commands/commands.hpp"
#include "db/connection/file_name.hpp"
#include "db/connection/pool.hpp"
#include "db_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace kova::db {
namespace {

using testing::sqlite_cli;

// Surrounding blanks are trimmed, the wide space U+3000 among them, and a character outside ASCII
// letters, digits, hyphen and underscore turns into one underscore. The count goes by character,
// not by byte: the two Chinese characters are six bytes and give two underscores, the emoji is
// four bytes and gives one. Without an id the name is plain kova.db.
TEST(DatabaseFileName, KeepsOnlyPlainCharacters) {
    struct Case {
        std::optional<std::string> id;
        const char* file;
    };
    const Case cases[] = {
        {std::nullopt, "kova.db"},
        {" ab.c/1 ", "kova-ab_c_1.db"},
        {"两个", "kova-__.db"},
        {"a b", "kova-a_b.db"},
        {"../x", "kova-___x.db"},
        {"A-z_9", "kova-A-z_9.db"},
        {"\xE3\x80\x80id\t\n", "kova-id.db"},
        {"\xF0\x9F\x98\x80", "kova-_.db"},
        {"a\\b:c", "kova-a_b_c.db"},
    };
    for (const auto& c : cases) EXPECT_EQ(database_file_name(c.id), c.file) << (c.id ? *c.id : "<none>");
}

class ActiveDatabase : public ::testing::Test {
protected:
    std::string cli(const std::string& file, std::string_view sql) { return sqlite_cli(home_.data_dir() / file, sql); }
    static std::string error_of(const Result<Json>& r) { return r.ok() ? "<ok>" : r.error(); }
    static Result<Json> put(const char* value) {
        return db_execute("INSERT INTO user_config (key, value) VALUES ('k', ?)", Json::array({value}));
    }
    // Folds the outcomes into one text, so a test can tell a failed query from a missing row: a
    // null answer gets a marker of its own, an error carries its message.
    static std::string get() {
        auto row = db_query_one("SELECT value FROM user_config WHERE key = 'k'", Json::array());
        if (!row) return "error: " + row.error();
        return row->is_null() ? "<none>" : (*row)["value"].get<std::string>();
    }
    // A fresh data folder for each test. The active database is not held by the fixture, so a test
    // starts with db_init before it touches any data.
    testing::TempDataHome home_;
};

TEST_F(ActiveDatabase, BlankIdsOpenTheSharedFile) {
    for (const char* args : {R"({})", R"({"accountId":null})", R"({"accountId":""})", R"({"accountId":" \t "})"}) {
        std::optional<std::string> id;
        auto parsed = Json::parse(args);
        // A null id is passed on as no id, while the empty and the blank text go to db_init as
        // they are, so its own trimming is what is checked.
        if (parsed.contains("accountId") && parsed["accountId"].is_string()) id = parsed["accountId"].get<std::string>();
        ASSERT_TRUE(db_init(id).ok()) << args;
    }
    // Beside each database file lie its write-ahead log and shared-memory index.
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(home_.data_dir())) files.push_back(entry.path().filename());
    // Directory iteration has no fixed order. The log and the index are in the list because the
    // pool still has the file open; SQLite removes both when the last connection closes cleanly.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"kova.db", "kova.db-shm", "kova.db-wal"}));
}

// The three ids differ only in their blanks and name the same file, kova-acc.db, so the second and
// third call find it active already.
TEST_F(ActiveDatabase, ReopeningTheActiveFileIsANoOp) {
    ASSERT_TRUE(db_init(" acc ").ok());
    // Were the schema script run again, it would bring the dropped table back.
    cli("kova-acc.db", "DROP TABLE labels;");
    ASSERT_TRUE(db_init("acc").ok());
    ASSERT_TRUE(db_init("\tacc").ok());
    EXPECT_EQ(cli("kova-acc.db", "SELECT count(*) FROM sqlite_master WHERE name = 'labels';"), "0\n");
}

TEST_F(ActiveDatabase, SwitchesAToBToA) {
    ASSERT_TRUE(db_init("A").ok());
    ASSERT_TRUE(put("in A").ok());
    ASSERT_TRUE(db_init("B").ok());
    EXPECT_EQ(get(), "<none>");
    ASSERT_TRUE(put("in B").ok());
    cli("kova-A.db", "DROP TABLE labels;");
    ASSERT_TRUE(db_init("A").ok());
    EXPECT_EQ(get(), "in A");
    // Only the last path is remembered: returning to A built its pool and schema again.
    EXPECT_EQ(cli("kova-A.db", "SELECT count(*) FROM sqlite_master WHERE name = 'labels';"), "1\n");
    EXPECT_EQ(cli("kova-B.db", "SELECT value FROM user_config;"), "in B\n");
}

TEST_F(ActiveDatabase, AFailedOpenKeepsThePreviousDatabase) {
    ASSERT_TRUE(db_init("A").ok());
    ASSERT_TRUE(put("in A").ok());
    // A folder in the place of the file that the id maps to makes SQLite's open fail.
    std::filesystem::create_directories(home_.data_dir() / "kova-dir.db");
    auto failed = db_init("dir");
    ASSERT_FALSE(failed.ok());
    const std::string path = "\"" + (home_.data_dir() / "kova-dir.db").string() + "\"";
    // rfind from position 0 finds the text only at the very start, so this checks a prefix.
    EXPECT_EQ(failed.error().rfind("创建数据库连接池失败: ", 0), 0u) << failed.error();
    EXPECT_NE(failed.error().find(". 数据库路径: " + path), std::string::npos) << failed.error();
    EXPECT_EQ(get(), "in A");
    ASSERT_TRUE(db_execute("INSERT INTO user_config (key, value) VALUES ('k2', 'still A')", Json::array()).ok());
    EXPECT_EQ(cli("kova-A.db", "SELECT value FROM user_config ORDER BY rowid;"), "in A\nstill A\n");
}

TEST_F(ActiveDatabase, AFailedMigrationKeepsThePreviousDatabase) {
    ASSERT_TRUE(db_init("A").ok());
    ASSERT_TRUE(put("in A").ok());
    // A view over a column the file does not have makes the table rename of the migrations fail.
    testing::build_fixture(home_.data_dir() / "kova-broken.db", "broken_view.sql");
    auto failed = db_init("broken");
    ASSERT_FALSE(failed.ok());
    // The prefix differs from that of a failed open, which shows that the file was opened and the
    // migrations were what failed.
    EXPECT_EQ(failed.error().rfind("应用数据库迁移失败: ", 0), 0u) << failed.error();
    EXPECT_EQ(get(), "in A");
}

// Two dots and the slash become three underscores, so the id names a file inside the data folder
// and the folder above gets none.
TEST_F(ActiveDatabase, IdsNeverLeadOutOfTheDataFolder) {
    ASSERT_TRUE(db_init("../escape").ok());
    EXPECT_TRUE(std::filesystem::is_regular_file(home_.data_dir() / "kova-___escape.db"));
    EXPECT_FALSE(std::filesystem::exists(home_.data_dir().parent_path() / "escape.db"));
}

TEST_F(ActiveDatabase, KeepsItsFilesPrivate) {
    ASSERT_TRUE(db_init("A").ok());
    ASSERT_TRUE(put("x").ok());
    struct stat info {};
    ASSERT_EQ(::stat(home_.data_dir().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((home_.data_dir() / "kova-A.db").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(ActiveDatabase, AConnectionHeldAcrossASwitchStaysOnItsDatabase) {
    ASSERT_TRUE(db_init("A").ok());
    ASSERT_TRUE(put("in A").ok());
    auto held = get_connection();
    ASSERT_TRUE(held.ok()) << held.error();
    ASSERT_TRUE(db_init("B").ok());
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(held->get(), "SELECT value FROM user_config", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    // The text belongs to the statement and is gone once that is finalized, so the comparison
    // comes first.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "in A");
    sqlite3_finalize(stmt);
    EXPECT_EQ(get(), "<none>");
}

// Ten workers gather, each holding a connection; the tenth raises ever_out to 10 and wakes the
// others, whose returned connections then serve the last two. With fewer than ten connections the
// holders would wait for a tenth that never comes, and the test would not end.
TEST_F(ActiveDatabase, TwelveThreadsShareTenConnections) {
    ASSERT_TRUE(db_init(std::nullopt).ok());
    std::mutex mutex;
    std::condition_variable changed;
    int out = 0, most_out = 0, ever_out = 0;
    std::vector<std::string> failures;
    auto worker = [&] {
        auto connection = get_connection();
        if (!connection) {
            std::lock_guard lock(mutex);
            failures.push_back(connection.error());
            return;
        }
        std::unique_lock lock(mutex);
        most_out = std::max(most_out, ++out);
        ++ever_out;
        changed.notify_all();
        // Hold the connection until ten threads have had one at the same time.
        changed.wait(lock, [&] { return ever_out >= 10; });
        // Counted down while the connection is still held. Were it returned first, a waiting
        // worker could take it and count itself before this line, and most_out would reach 11.
        --out;
        lock.unlock();
        EXPECT_EQ(sqlite3_exec(connection->get(), "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr), SQLITE_OK);
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < 12; ++i) threads.emplace_back(worker);
    for (auto& t : threads) t.join();
    // The message is built only when the check fails, and then failures has a front element.
    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(ever_out, 12);
    EXPECT_EQ(most_out, 10);
}

}  // namespace
}  // namespace kova::db
