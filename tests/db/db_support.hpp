#pragma once
// Helpers of the database tests: a private data folder per test and the sqlite3 command-line
// shell as the independent reader and writer of database files.
#include <filesystem>
#include <string>
#include <string_view>

namespace kova::db::testing {

// Points HOME and XDG_DATA_HOME at a fresh temporary folder for the lifetime of the object.
class TempDataHome {
public:
    TempDataHome();
    ~TempDataHome();
    TempDataHome(const TempDataHome&) = delete;
    TempDataHome& operator=(const TempDataHome&) = delete;

    const std::filesystem::path& root() const { return root_; }
    // The application data folder the databases live in (created on first open).
    std::filesystem::path data_dir() const;

private:
    std::filesystem::path root_;
};

// Runs `sql` through `sqlite3 -batch <file>` and returns its standard output; fails the test
// when the shell exits non-zero.
std::string sqlite_cli(const std::filesystem::path& file, std::string_view sql);

// Builds a database file from a checked-in script under tests/db/fixtures.
void build_fixture(const std::filesystem::path& file, std::string_view fixture_name);

// Upper-case hex of the bytes, as SQLite's hex() writes it.
std::string hex_of(std::string_view bytes);

// The bytes of a file (to tell whether anything wrote to it).
std::string file_bytes(const std::filesystem::path& file);

}  // namespace kova::db::testing
