// Local database figures: the batch the message sync writes, a large query turned into the
// bridge's JSON answer, a page of messages, and opening a large current file.
#include "db/commands/commands.hpp"
#include "framework/ipc.hpp"
#include "framework/paths.hpp"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using kova::Json;
using namespace kova::db;

// A text parameter as the page sends well-formed text: plain JSON text.
Json text(const std::string& value) { return Json(value); }

// Databases live in a private folder under the system temporary directory (a real disk).
void use_private_data_home() {
    static const std::string root = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "kova-db-bench-XXXXXX").string();
        std::string made = ::mkdtemp(pattern.data());
        ::setenv("HOME", made.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (made + "/data").c_str(), 1);
        std::atexit([] { std::filesystem::remove_all(root); });
        return made;
    }();
}

void open(const char* account) {
    use_private_data_home();
    if (auto opened = db_init(std::string(account)); !opened.ok()) throw std::runtime_error(opened.error());
}

// One page of the message sync: `count` messages, each with one attachment.
std::vector<BatchStatement> message_batch(const std::string& prefix, int count, const std::string& room_of = "") {
    std::vector<BatchStatement> batch;
    batch.reserve(std::size_t(count) * 2);
    for (int i = 0; i < count; ++i) {
        const std::string id = prefix + std::to_string(i);
        const std::string room = room_of.empty() ? "room-" + std::to_string(i % 100) : room_of;
        batch.push_back({"INSERT OR REPLACE INTO messages (id, room_id, tenant_id, sender_id, sender_name, content, "
                         "content_type, sequence, send_time, status, extra) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                         Json::array({text(id), text(room), text("tenant-1"), text("sender-" + std::to_string(i % 7)),
                                      text("客服小明"), text("你好，這是第 " + std::to_string(i) + " 則訊息 hello"),
                                      text("text"), i, 1700000000000 + i, text("sent"), text(R"({"k":1})")})});
        batch.push_back({"INSERT INTO message_attachments (message_id, media_type, file_name, file_size, file_url) "
                         "VALUES (?, ?, ?, ?, ?)",
                         Json::array({text(id), text("image"), text("photo.png"), 12345,
                                      text("https://cdn.example.com/" + id + ".png")})});
    }
    return batch;
}

void run_batch(const std::vector<BatchStatement>& batch) {
    if (auto done = db_execute_batch(batch); !done.ok()) throw std::runtime_error(done.error());
}

void BM_BatchInsert10kMessagesAnd10kAttachments(benchmark::State& state) {
    open("batch");
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Every round writes into the same amount of data.
        if (!db_execute("DELETE FROM messages", Json::array()).ok() ||
            !db_execute("DELETE FROM message_attachments", Json::array()).ok())
            throw std::runtime_error("cannot empty the tables");
        auto batch = message_batch("b" + std::to_string(round++) + "-", 10000);
        state.ResumeTiming();
        run_batch(batch);
    }
}
BENCHMARK(BM_BatchInsert10kMessagesAnd10kAttachments)->Unit(benchmark::kMillisecond)->Iterations(5);

// The shell's own part of the batch through the bridge before the first row is written: the
// request body the page sends, read into the statements.
void BM_BatchBodyToStatements(benchmark::State& state) {
    Json statements = Json::array();
    for (auto& s : message_batch("p-", 10000)) statements.push_back({{"sql", s.sql}, {"params", s.params}});
    const std::string body = Json{{"statements", statements}}.dump();
    for (auto _ : state) {
        auto args = kova::framework::ipc::parse_arguments("db_execute_batch", body);
        if (!args.ok()) throw std::runtime_error(args.error());
        auto read = read_batch_statements(std::move((*args)["statements"]));
        if (!read.ok() || read->size() != 20000) throw std::runtime_error("unexpected statements");
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_BatchBodyToStatements)->Unit(benchmark::kMillisecond)->Iterations(5);

// Reference for the figure above: the same rows through SQLite's C interface with prepared
// statements and plain bound values, no JSON and no pool, on a file of the same schema.
void BM_ReferenceSameBatchThroughTheCApi(benchmark::State& state) {
    open("reference");
    sqlite3* db = nullptr;
    const auto file = *kova::framework::app_data_dir() / "kova-reference.db";
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot open the reference file");
    sqlite3_stmt* message = nullptr;
    sqlite3_stmt* attachment = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT OR REPLACE INTO messages (id, room_id, tenant_id, sender_id, sender_name, content, "
                       "content_type, sequence, send_time, status, extra) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       -1, &message, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO message_attachments (message_id, media_type, file_name, file_size, file_url) "
                       "VALUES (?, ?, ?, ?, ?)",
                       -1, &attachment, nullptr);
    auto bind_text = [](sqlite3_stmt* stmt, int index, const std::string& value) {
        sqlite3_bind_text(stmt, index, value.data(), int(value.size()), SQLITE_TRANSIENT);
    };
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3_exec(db, "DELETE FROM messages; DELETE FROM message_attachments;", nullptr, nullptr, nullptr);
        const std::string prefix = "r" + std::to_string(round++) + "-";
        state.ResumeTiming();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (int i = 0; i < 10000; ++i) {
            const std::string id = prefix + std::to_string(i);
            bind_text(message, 1, id);
            bind_text(message, 2, "room-" + std::to_string(i % 100));
            bind_text(message, 3, "tenant-1");
            bind_text(message, 4, "sender-" + std::to_string(i % 7));
            bind_text(message, 5, "客服小明");
            bind_text(message, 6, "你好，這是第 " + std::to_string(i) + " 則訊息 hello");
            bind_text(message, 7, "text");
            sqlite3_bind_int64(message, 8, i);
            sqlite3_bind_int64(message, 9, 1700000000000 + i);
            bind_text(message, 10, "sent");
            bind_text(message, 11, R"({"k":1})");
            sqlite3_step(message);
            sqlite3_reset(message);
            bind_text(attachment, 1, id);
            bind_text(attachment, 2, "image");
            bind_text(attachment, 3, "photo.png");
            sqlite3_bind_int64(attachment, 4, 12345);
            bind_text(attachment, 5, "https://cdn.example.com/" + id + ".png");
            sqlite3_step(attachment);
            sqlite3_reset(attachment);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(message);
    sqlite3_finalize(attachment);
    sqlite3_close(db);
}
BENCHMARK(BM_ReferenceSameBatchThroughTheCApi)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Query10kRowsToJson(benchmark::State& state) {
    open("query");
    run_batch(message_batch("q-", 10000));
    for (auto _ : state) {
        auto rows = db_query("SELECT * FROM messages LIMIT 10000", Json::array());
        if (!rows.ok() || rows->size() != 10000) throw std::runtime_error("unexpected answer");
        benchmark::DoNotOptimize(rows->dump());
    }
}
BENCHMARK(BM_Query10kRowsToJson)->Unit(benchmark::kMillisecond)->Iterations(10);

// 100k messages in 100 rooms; the newest 100 of one room.
void fill_large(const char* account) {
    open(account);
    auto count = db_query_one("SELECT count(*) AS n FROM messages", Json::array());
    if (count.ok() && (*count)["n"].get<int>() >= 100000) return;
    for (int page = 0; page < 10; ++page) run_batch(message_batch("l" + std::to_string(page) + "-", 10000));
}

void BM_PageOf100From100kMessages(benchmark::State& state) {
    fill_large("large");
    for (auto _ : state) {
        auto rows = db_query("SELECT * FROM messages WHERE room_id = ? ORDER BY send_time DESC LIMIT 100",
                             Json::array({text("room-42")}));
        if (!rows.ok() || rows->size() != 100) throw std::runtime_error("unexpected answer");
        benchmark::DoNotOptimize(rows->dump());
    }
}
BENCHMARK(BM_PageOf100From100kMessages)->Unit(benchmark::kMillisecond)->Iterations(50);

// Switching to a current file of 100k messages and 100k attachments: pool, migrations, script,
// migrations again.
void BM_OpenLargeCurrentFile(benchmark::State& state) {
    fill_large("large");
    for (auto _ : state) {
        state.PauseTiming();
        open("small");
        state.ResumeTiming();
        open("large");
    }
}
BENCHMARK(BM_OpenLargeCurrentFile)->Unit(benchmark::kMillisecond)->Iterations(10);

// A first start or a new account: the file is created and gets the whole schema.
void BM_OpenNewFile(benchmark::State& state) {
    int round = 0;
    for (auto _ : state) open(("new-" + std::to_string(round++)).c_str());
}
BENCHMARK(BM_OpenNewFile)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
