/*
 * Lends out a fixed number of SQLite connections to one file, each to one holder at a time.
 * build_pool readies the file, opens every connection and starts a reaper thread; check_out wraps
 * what take answers in a handle whose destructor calls give_back. One mutex guards the idle list,
 * the opening times of lent connections and the total. Connections are opened, tested and closed
 * with it released, so slow file work does not hold up other threads.
 */
#include "db/connection/connection_pool.hpp"
#include "db/connection/sqlite.hpp"
#include "db/connection/statement_cache.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace kova::db {

using Clock = std::chrono::steady_clock;

namespace {

// Creates the file owner-only when it is missing and narrows an existing one, so neither the
// database nor the journals SQLite derives from its mode are readable by others.
Status prepare_database_file(const std::filesystem::path& path) {
    // Runs before SQLite opens the path, so a new file starts out with 0600; the mode argument
    // counts only when the file is created here.
    int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return error(std::strerror(errno));
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0777) != 0600) ::fchmod(fd, 0600);
    ::close(fd);
    return ok_status();
}

Result<sqlite3*> open_connection(const std::filesystem::path& path, std::chrono::milliseconds busy_timeout) {
    sqlite3* db = nullptr;
    // Without a mutex in the connection, two threads must not use it at once; lending it to a
    // single handle keeps that rule.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        // A failed open usually still gives a handle, which holds the error text: it is copied
        // before the close frees it. Closing a null handle does nothing.
        std::string text = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close_v2(db);
        return error(text);
    }
    sqlite3_busy_timeout(db, static_cast<int>(busy_timeout.count()));
    install_authorizer(db);
    char* message = nullptr;
    if (sqlite3_exec(db, "PRAGMA foreign_keys = OFF;", nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        sqlite3_close_v2(db);
        return error(text);
    }
    return db;
}

// A pooled connection closes with the statements kept for it.
void close_pooled(sqlite3* db) {
    // sqlite3_close_v2 keeps a connection half open while prepared statements remain, so the kept
    // ones go first.
    statement_cache::forget(db);
    sqlite3_close_v2(db);
}

// Validation on check-out: an empty statement batch.
bool is_usable(sqlite3* db) { return sqlite3_exec(db, "", nullptr, nullptr, nullptr) == SQLITE_OK; }

}  // namespace

class ConnectionPool {
public:
    ConnectionPool(std::filesystem::path path, PoolSettings settings)
        : path_(std::move(path)), settings_(settings) {}

    // Handles share ownership of the pool, so by now the lent connections are back in idle_. The
    // reaper is joined before the closing because it changes idle_ too; after a failed fill it was
    // never started.
    ~ConnectionPool() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        reaper_wake_.notify_all();
        if (reaper_.joinable()) reaper_.join();
        for (const auto& c : idle_) close_pooled(c.db);
    }

    // Opens every connection; the first failure fails the whole pool.
    Status fill() {
        for (std::size_t i = 0; i < settings_.size; ++i) {
            auto db = open_connection(path_, settings_.busy_timeout);
            if (!db) return Error{db.error()};
            idle_.push_back({*db, Clock::now(), Clock::now()});
            ++total_;
        }
        reaper_ = std::thread([this] { reap_until_stopped(); });
        return ok_status();
    }

    Result<sqlite3*> take() {
        const auto deadline = Clock::now() + settings_.checkout_timeout;
        std::unique_lock lock(mutex_);
        for (;;) {
            if (!idle_.empty()) {
                Conn c = idle_.back();
                idle_.pop_back();
                lock.unlock();
                if (is_usable(c.db)) {
                    lock.lock();
                    created_.emplace(c.db, c.created);
                    return c.db;
                }
                close_pooled(c.db);
                lock.lock();
                --total_;
                continue;
            }
            if (total_ < settings_.size) {
                // The place is claimed before unlocking: with size 10 and total_ at 9, a second
                // thread then sees 10 and waits instead of opening an eleventh. A failed open
                // gives the place back.
                ++total_;
                lock.unlock();
                auto db = open_connection(path_, settings_.busy_timeout);
                lock.lock();
                if (!db) {
                    --total_;
                    return Error{db.error()};
                }
                created_.emplace(*db, Clock::now());
                return *db;
            }
            // A timeout ends the wait only if there is still nothing idle and no room to open;
            // otherwise the loop turns once more and uses what appeared.
            if (available_.wait_until(lock, deadline) == std::cv_status::timeout && idle_.empty() &&
                total_ >= settings_.size)
                return error("timed out waiting for connection");
        }
    }

    void give_back(sqlite3* db) {
        std::unique_lock lock(mutex_);
        auto created = created_.at(db);
        created_.erase(db);
        // Age runs from the opening, not the last return, so a busy connection also retires, after
        // 1800 seconds by default.
        if (Clock::now() - created >= settings_.max_lifetime) {
            --total_;
            lock.unlock();
            close_pooled(db);
        } else {
            idle_.push_back({db, created, Clock::now()});
            lock.unlock();
        }
        // Wakes a waiter in both cases: it finds an idle connection, or a free place to open one
        // in.
        available_.notify_one();
    }

private:
    struct Conn {
        sqlite3* db;
        Clock::time_point created;
        Clock::time_point idle_since;
    };

    // Closes idle connections past their lifetime or idle timeout and opens new ones to keep
    // the pool full.
    void reap_until_stopped() {
        std::unique_lock lock(mutex_);
        while (!reaper_wake_.wait_for(lock, settings_.reap_interval, [this] { return stopping_; })) {
            const auto now = Clock::now();
            std::vector<sqlite3*> expired;
            std::erase_if(idle_, [&](const Conn& c) {
                bool old = now - c.created >= settings_.max_lifetime || now - c.idle_since >= settings_.idle_timeout;
                if (old) expired.push_back(c.db);
                return old;
            });
            total_ -= expired.size();
            const std::size_t missing = settings_.size - total_;
            // Places are reserved before unlocking so that take does not fill them too. With size
            // 10 and 3 expired, total_ goes from 10 to 7 and back to 10; if only 2 then open, it
            // drops to 9 and a later round can try again.
            total_ += missing;
            lock.unlock();
            for (sqlite3* db : expired) close_pooled(db);
            std::vector<Conn> opened;
            for (std::size_t i = 0; i < missing; ++i)
                if (auto db = open_connection(path_, settings_.busy_timeout)) opened.push_back({*db, now, now});
            lock.lock();
            total_ -= missing - opened.size();
            idle_.insert(idle_.end(), opened.begin(), opened.end());
            if (!opened.empty()) available_.notify_all();
        }
    }

    const std::filesystem::path path_;
    const PoolSettings settings_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::condition_variable reaper_wake_;
    std::vector<Conn> idle_;
    std::unordered_map<sqlite3*, Clock::time_point> created_;
    // Counts idle, lent and in-progress connections and stays at or below settings_.size, so the
    // reaper's unsigned subtraction cannot wrap.
    std::size_t total_ = 0;
    bool stopping_ = false;
    std::thread reaper_;
};

PooledConnection::PooledConnection(PooledConnection&& other) noexcept
    : pool_(std::move(other.pool_)), db_(other.db_) {
    // The emptied source must not give the connection back a second time from its destructor.
    other.db_ = nullptr;
}

PooledConnection::~PooledConnection() {
    if (pool_ && db_) pool_->give_back(db_);
}

Result<std::shared_ptr<ConnectionPool>> build_pool(const std::filesystem::path& path, const PoolSettings& settings) {
    if (auto file = prepare_database_file(path); !file) return Error{file.error()};
    auto pool = std::make_shared<ConnectionPool>(path, settings);
    if (auto filled = pool->fill(); !filled) return Error{filled.error()};
    return pool;
}

Result<PooledConnection> check_out(const std::shared_ptr<ConnectionPool>& pool) {
    auto db = pool->take();
    if (!db) return Error{db.error()};
    return PooledConnection(pool, *db);
}

}  // namespace kova::db
