#include "db/connection/pool.hpp"

#include "db/connection/damage.hpp"
#include "db/connection/file_name.hpp"
#include "db/connection/sqlite.hpp"
#include "db/schema/migrations.hpp"
#include "db/schema/schema_script.hpp"
#include "framework/paths.hpp"
#include "logging/logging.hpp"

#include <condition_variable>
#include <mutex>
#include <shared_mutex>
#include <system_error>
#include <utility>

namespace kova::db {
namespace {

constexpr std::string_view kTarget = "app_lib::db::connection";

// The pool of the active database and the path it serves. Written only by
// init_db_with_account, pool first; a reader never holds both locks.
struct ActiveDb {
    std::shared_mutex pool_lock;
    std::shared_ptr<ConnectionPool> pool;
    // The first open under way, announced by set-up; check-outs wait for its end.
    std::mutex first_open_lock;
    std::condition_variable first_open_done;
    bool first_open_pending = false;
    std::shared_mutex path_lock;
    std::optional<std::filesystem::path> path;
    // Why the first open failed, while no database is active: every check-out answers it, and the
    // next open (the page's, once the user retries) tries again.
    std::string unavailable;
    // A damaged file replaced by the last open, until the page has been told.
    std::optional<Recovery> recovery;
};

ActiveDb& active() {
    static ActiveDb state;
    return state;
}

std::string quoted(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

// The data folder is created owner-only; an existing one is narrowed to owner-only.
Status ensure_data_dir(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!ec) std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
    if (ec) return error(ec.message());
    return ok_status();
}

bool is_active_path(const std::filesystem::path& path) {
    auto& state = active();
    std::shared_lock lock(state.path_lock);
    return state.path && *state.path == path;
}

// The script's leading pragmas run first, on their own: SQLite ignores the foreign-key pragma
// inside a transaction. Its tables and indexes run as one transaction, so a new file gets its
// schema with one sync to disk instead of one per statement.
Status run_schema_script(sqlite3* db) {
    const std::string_view script = schema_sql();
    const auto body = script.find("CREATE TABLE");
    if (auto head = exec_script(db, std::string(script.substr(0, body))); !head) return head;
    return in_transaction(db, [&] { return exec_script(db, std::string(script.substr(body))); });
}

// Reads run on the pool beside the one writing lane: in write-ahead-log mode each read sees the
// last committed state on a snapshot of its own and neither waits for a write nor holds one up.
// The mode is stored in the file, so every connection of the pool follows it.
Status use_write_ahead_log(sqlite3* db) {
    auto stmt = Statement::prepare(db, "PRAGMA journal_mode = WAL");
    if (!stmt) return Error{stmt.error()};
    if (sqlite3_step(stmt->get()) != SQLITE_ROW) return error(sqlite_error(db));
    const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(stmt->get(), 0));
    if (mode == nullptr || std::string_view(mode) != "wal") return error(std::string("journal mode stayed ") + (mode ? mode : "unknown"));
    return ok_status();
}

// Migrations, the whole schema script, then the migrations again for the tables it created.
Status prepare_schema(sqlite3* db) {
    logging::info(kTarget, "正在应用数据库迁移...");
    if (auto s = apply_migrations(db); !s) return error("应用数据库迁移失败: " + s.error() + ". 可能需要删除旧数据库文件重新初始化。");
    logging::info(kTarget, "正在初始化数据库表结构...");
    if (auto s = run_schema_script(db); !s)
        return error("初始化数据库表结构失败: " + s.error() + ". 可能原因：数据库文件损坏或权限不足。");
    logging::info(kTarget, "正在校验数据库表结构...");
    if (auto s = apply_migrations(db); !s) return error("校验数据库表结构失败: " + s.error() + ". 可能需要删除旧数据库文件重新初始化。");
    return ok_status();
}

void end_first_open() {
    auto& state = active();
    {
        std::lock_guard lock(state.first_open_lock);
        if (!state.first_open_pending) return;
        state.first_open_pending = false;
    }
    state.first_open_done.notify_all();
}

// A pool on the file with the write-ahead log, a passed quick check and the schema, ready to become active.
Result<std::shared_ptr<ConnectionPool>> open_pool(const std::filesystem::path& path) {
    auto pool = build_pool(path);
    if (!pool) return error("创建数据库连接池失败: " + pool.error() + ". 数据库路径: " + quoted(path));
    auto connection = check_out(*pool);
    if (!connection) return error("获取数据库连接失败: " + connection.error() + ". 请检查数据库文件权限。");
    if (auto wal = use_write_ahead_log(connection->get()); !wal)
        return error("获取数据库连接失败: " + wal.error() + ". 请检查数据库文件权限。");
    if (auto checked = damage::quick_check(connection->get()); !checked) return error("数据库文件校验失败: " + checked.error());
    if (auto prepared = prepare_schema(connection->get()); !prepared) return Error{prepared.error()};
    return *pool;
}

// The file is damaged: it is moved aside (kept for diagnosis), a fresh one is made in its place, and the
// unsent messages that can still be read are carried over. The rest comes back with the next synchronisation.
Result<std::shared_ptr<ConnectionPool>> replace_damaged(const std::filesystem::path& path, const std::string& failure) {
    logging::error(kTarget, "数据库文件已损坏: " + quoted(path) + ": " + failure);
    const auto unsent = damage::read_unsent(path);
    auto aside = damage::move_aside(path);
    if (!aside) return error("数据库文件已损坏，且无法移开: " + aside.error() + ". 数据库路径: " + quoted(path));
    auto pool = open_pool(path);
    if (!pool) return pool;
    std::size_t carried = 0;
    if (auto connection = check_out(*pool)) carried = damage::carry_over(connection->get(), unsent);
    logging::warn(kTarget, "[db-recovery] phase=replaced damaged=" + quoted(*aside) + " unsent_read=" + std::to_string(unsent.size()) +
                               " unsent_carried=" + std::to_string(carried));
    auto& state = active();
    std::unique_lock lock(state.path_lock);
    state.recovery = Recovery{aside->filename().string(), carried};
    return pool;
}

// A full disk says so in words a user can act on; other failures keep their text.
std::string readable(const std::string& failure, const std::filesystem::path& path) {
    // SQLite may name a write that found no space only as an I/O error: the folder's free space decides.
    std::error_code ec;
    const auto space = std::filesystem::space(path.parent_path(), ec);
    const bool no_room = !ec && space.available < 64 * 1024;
    if (!damage::is_disk_full(failure) && !no_room) return failure;
    return "磁盘空间已满，无法打开数据库 " + quoted(path) + "。请释放磁盘空间后重试。(" + failure + ")";
}

Status open_database(const std::optional<std::string>& account_id) {
    auto dir = framework::app_data_dir();
    if (!dir) return error("无法获取应用数据目录: " + dir.error() + ". 请检查用户权限和系统配置。");
    if (auto made = ensure_data_dir(*dir); !made)
        return error("无法创建应用数据目录 " + quoted(*dir) + ": " + made.error() +
                     ". 可能原因：权限不足、磁盘空间不足或被杀毒软件拦截。");
    logging::info(kTarget, "数据库目录: " + quoted(*dir));

    const std::filesystem::path path = *dir / database_file_name(account_id);
    if (is_active_path(path)) {
        logging::info(kTarget, "数据库连接池已初始化且路徑一致，跳过重复初始化: " + quoted(path));
        return ok_status();
    }
    logging::info(kTarget, "正在初始化数据库: " + quoted(path));

    auto pool = open_pool(path);
    if (!pool && damage::is_damage(pool.error())) pool = replace_damaged(path, pool.error());
    if (!pool) return error(readable(pool.error(), path));

    auto& state = active();
    std::shared_ptr<ConnectionPool> previous;  // closes after the lock, once its last handle is back
    {
        std::unique_lock lock(state.pool_lock);
        previous = std::exchange(state.pool, std::move(*pool));
    }
    {
        std::unique_lock lock(state.path_lock);
        state.path = path;
        state.unavailable.clear();
    }
    logging::info(kTarget, "✓ 数据库初始化成功: " + quoted(path));
    return ok_status();
}

}  // namespace

void expect_first_open() {
    auto& state = active();
    std::lock_guard lock(state.first_open_lock);
    state.first_open_pending = true;
}

Status init_db_with_account(const std::optional<std::string>& account_id) {
    Status opened = open_database(account_id);
    end_first_open();
    return opened;
}

void mark_unavailable(const std::string& reason) {
    auto& state = active();
    std::unique_lock lock(state.path_lock);
    state.unavailable = reason;
}

std::optional<Recovery> take_recovery() {
    auto& state = active();
    std::unique_lock lock(state.path_lock);
    return std::exchange(state.recovery, std::nullopt);
}

Result<PooledConnection> get_connection() {
    auto& state = active();
    {
        std::unique_lock lock(state.first_open_lock);
        state.first_open_done.wait(lock, [&state] { return !state.first_open_pending; });
    }
    std::shared_ptr<ConnectionPool> pool;
    {
        std::shared_lock lock(state.pool_lock);
        pool = state.pool;
    }
    if (!pool) {
        std::shared_lock lock(state.path_lock);
        return error(state.unavailable.empty() ? std::string("Database not initialized") : state.unavailable);
    }
    auto connection = check_out(pool);
    if (!connection) return error("Failed to get connection: " + connection.error());
    return connection;
}

}  // namespace kova::db
