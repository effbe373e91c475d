/*
 * Recognises a damaged database by the text of a failure and rescues unsent messages from it.
 * read_unsent has to run first, while the file is still at its path; move_aside then frees the
 * name, and carry_over inserts the rows once a new file has its schema. Reading works on a copy
 * and puts made-up headers on it when it does not read as it is. In between, each row holds its
 * values as text, with the SQLite type and null flag of each column at the same index.
 */
#include "db/connection/damage.hpp"

#include "db/connection/sqlite.hpp"

#include <cstdint>
#include <cstring>
#include <ctime>
#include <fstream>
#include <optional>
#include <set>
#include <system_error>

namespace kova::db::damage {
namespace {

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

std::string stamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Appends to the whole name instead of replacing the extension: "kova.db" becomes "kova.db-wal",
// the name SQLite itself uses.
std::filesystem::path with_suffix(const std::filesystem::path& path, const std::string& suffix) {
    return path.parent_path() / (path.filename().string() + suffix);
}

}  // namespace

// The first two texts are SQLite's own; the third is the prefix quick_check below puts on its
// answer, so the two must change together. A search inside the text still matches after callers
// have put their own words around it.
bool is_damage(const std::string& failure) {
    return contains(failure, "file is not a database") || contains(failure, "database disk image is malformed") ||
           contains(failure, "quick_check:");
}

bool is_disk_full(const std::string& failure) {
    return contains(failure, "database or disk is full") || contains(failure, "No space left on device") ||
           contains(failure, "Disk quota exceeded");
}

Status quick_check(sqlite3* db) {
    auto stmt = Statement::prepare(db, "PRAGMA quick_check");
    if (!stmt) return Error{stmt.error()};
    // A sound file gives the single row "ok"; otherwise each row names a problem, and the first is
    // enough.
    const int rc = sqlite3_step(stmt->get());
    if (rc != SQLITE_ROW) return error(sqlite_error(db));
    const auto* answer = reinterpret_cast<const char*>(sqlite3_column_text(stmt->get(), 0));
    const std::string text = answer ? answer : "";
    if (text == "ok") return ok_status();
    return error("quick_check: " + text);
}

namespace {

// Reads what it can; false when the file could not even be read as a database.
bool read_rows(const std::filesystem::path& path, std::vector<Row>& rows) {
    sqlite3* db = nullptr;
    // Without the create flag a missing file is a failure, not a new empty database.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return false;
    }
    bool read = false;
    // Opening does not yet read the file, so this prepare is the real test of the header and
    // schema. From here the answer is true even with no rows, or when a later step fails and ends
    // the loop.
    if (auto stmt = Statement::prepare(db, "SELECT * FROM messages WHERE status IN ('sending', 'failed') AND is_deleted = 0")) {
        read = true;
        const int count = sqlite3_column_count(stmt->get());
        while (sqlite3_step(stmt->get()) == SQLITE_ROW) {
            Row row;
            for (int i = 0; i < count; ++i) {
                row.columns.emplace_back(sqlite3_column_name(stmt->get(), i));
                // The type is asked before the text, because the conversion to text may change
                // what SQLite reports; the byte count comes after it, so it measures the converted
                // text.
                const int type = sqlite3_column_type(stmt->get(), i);
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt->get(), i));
                row.types.push_back(type);
                row.nulls.push_back(type == SQLITE_NULL);
                row.values.emplace_back(text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt->get(), i))) : "");
            }
            rows.push_back(std::move(row));
        }
    }
    sqlite3_close_v2(db);
    return read;
}

// Writes the lowest byte last: 4096 in two bytes becomes 0x10, 0x00.
void put_be(unsigned char* at, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i, value >>= 8) at[i] = static_cast<unsigned char>(value & 0xff);
}

// A plain header for a file of `file_size` bytes in pages of `page_size`: UTF-8, no auto-vacuum, the
// page count taken as valid. A file whose first bytes were overwritten still has its pages behind it.
std::string plain_header(std::uintmax_t file_size, std::uint32_t page_size, bool wal) {
    unsigned char h[100] = {};
    std::memcpy(h, "SQLite format 3", 16);
    // 65536 does not fit in two bytes; the file format writes it as 1.
    put_be(h + 16, page_size == 65536 ? 1 : page_size, 2);
    h[18] = h[19] = wal ? 2 : 1;
    h[21] = 64;
    h[22] = 32;
    h[23] = 32;
    put_be(h + 24, 1, 4);                                                 // change counter
    put_be(h + 28, static_cast<std::uint32_t>(file_size / page_size), 4);  // pages
    put_be(h + 40, 1, 4);                                                 // schema cookie
    put_be(h + 44, 4, 4);                                                 // schema format
    put_be(h + 56, 1, 4);                                                 // UTF-8
    // Has to equal the change counter at offset 24, or SQLite ignores the page count in the
    // header.
    put_be(h + 92, 1, 4);                                                 // the page count is current
    put_be(h + 96, SQLITE_VERSION_NUMBER, 4);
    return std::string(reinterpret_cast<const char*>(h), sizeof h);
}

// A copy of the file and its log beside it, which the reading may change (a read-only open of a file in
// write-ahead-log mode needs its shared-memory file, and the original stays as it was found).
bool copy_with_log(const std::filesystem::path& path, const std::filesystem::path& copy) {
    std::error_code ec;
    // Remains of an earlier attempt would make copy_file fail, and an old "-shm" would not match
    // the new copy. SQLite rebuilds that file from the log, so it is not copied.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(copy.string() + suffix, ec);
    std::filesystem::copy_file(path, copy, ec);
    if (ec) return false;
    const std::filesystem::path wal = path.string() + "-wal";
    if (std::filesystem::exists(wal, ec)) std::filesystem::copy_file(wal, copy.string() + "-wal", ec);
    return true;
}

// Reads a copy of the file as it is, else under a plain header for each usual page size until one reads.
void read_copy(const std::filesystem::path& path, std::vector<Row>& rows) {
    const std::filesystem::path copy = path.string() + ".reading";
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    const bool has_wal = std::filesystem::exists(path.string() + "-wal", ec);
    bool read = copy_with_log(path, copy) && read_rows(copy, rows);
    for (std::uint32_t page_size : {4096u, 1024u, 2048u, 8192u, 16384u, 32768u, 65536u, 512u}) {
        // A page size is tried only if it divides the file evenly: 12288 bytes pass for 4096,
        // 1024, 2048 and 512 but not for 8192. If file_size failed, it gave the largest value,
        // which is odd and passes for none. Failed attempts add no rows, so nothing is read twice.
        if (read || size < 512 || size % page_size != 0) continue;
        if (!copy_with_log(path, copy)) break;
        {
            // Opening for both reading and writing keeps the contents, so only the first 100 bytes
            // are replaced. The block closes the stream, which flushes the header before SQLite
            // opens the copy.
            std::fstream file(copy, std::ios::in | std::ios::out | std::ios::binary);
            const std::string header = plain_header(size, page_size, has_wal);
            file.write(header.data(), static_cast<std::streamsize>(header.size()));
        }
        read = read_rows(copy, rows);
    }
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(copy.string() + suffix, ec);
}

}  // namespace

std::vector<Row> read_unsent(const std::filesystem::path& path) {
    std::vector<Row> rows;
    read_copy(path, rows);
    return rows;
}

Result<std::filesystem::path> move_aside(const std::filesystem::path& path) {
    const auto aside = with_suffix(path, ".damaged-" + stamp());
    std::error_code ec;
    // The main file goes first: if that fails, nothing has moved and the error is returned.
    std::filesystem::rename(path, aside, ec);
    if (ec) return error(ec.message());
    for (const char* journal : {"-wal", "-shm", "-journal"}) {
        // A journal left under the old name would be taken for the new database's own. It gets the
        // new main name plus its suffix, so SQLite still finds it beside the moved file.
        const auto from = with_suffix(path, journal);
        if (std::filesystem::exists(from, ec)) std::filesystem::rename(from, with_suffix(aside, journal), ec);
    }
    return aside;
}

std::size_t carry_over(sqlite3* db, const std::vector<Row>& rows) {
    std::set<std::string> present;
    if (auto info = Statement::prepare(db, "PRAGMA table_info(messages)")) {
        while (sqlite3_step(info->get()) == SQLITE_ROW)
            present.emplace(reinterpret_cast<const char*>(sqlite3_column_text(info->get(), 1)));
    }
    std::size_t carried = 0;
    for (const auto& row : rows) {
        std::string names;
        std::string marks;
        std::vector<std::size_t> used;
        for (std::size_t i = 0; i < row.columns.size(); ++i) {
            // Column names come from the damaged file: only those the fresh schema has are used, quoted.
            if (!present.contains(row.columns[i])) continue;
            // Names, marks and used grow together. With columns a, b, c and b absent from the
            // schema, this gives "a", "c" with two marks and used = {0, 2}, so the second mark is
            // bound to value 2.
            names += (names.empty() ? "\"" : ", \"") + row.columns[i] + "\"";
            marks += marks.empty() ? "?" : ", ?";
            used.push_back(i);
        }
        if (used.empty()) continue;
        auto stmt = Statement::prepare(db, "INSERT OR IGNORE INTO messages (" + names + ") VALUES (" + marks + ")");
        if (!stmt) continue;
        int index = 1;
        for (std::size_t i : used) {
            // The stored type decides the binding, so an integer read as the text "42" goes back
            // as a number.
            if (row.nulls[i]) sqlite3_bind_null(stmt->get(), index);
            else if (row.types[i] == SQLITE_INTEGER) sqlite3_bind_int64(stmt->get(), index, std::stoll(row.values[i]));
            else if (row.types[i] == SQLITE_FLOAT) sqlite3_bind_double(stmt->get(), index, std::stod(row.values[i]));
            else sqlite3_bind_text(stmt->get(), index, row.values[i].data(), static_cast<int>(row.values[i].size()), SQLITE_TRANSIENT);
            ++index;
        }
        // An insert skipped by OR IGNORE also ends in SQLITE_DONE; only the change count shows
        // whether the row went in.
        if (sqlite3_step(stmt->get()) == SQLITE_DONE && sqlite3_changes(db) > 0) ++carried;
    }
    return carried;
}

}  // namespace kova::db::damage
