#pragma once
// The database file of an account.
#include <optional>
#include <string>
#include <string_view>

namespace kova::db {

// "kova.db" without an account; otherwise "kova-<id>.db" with the id trimmed and every Unicode
// character other than an ASCII letter, digit, '_' or '-' replaced by one '_'.
std::string database_file_name(const std::optional<std::string>& account_id);

// The account id trimmed of white space at both ends.
std::string_view trim_space(std::string_view text);

}  // namespace kova::db
